// The drawing helpers: panel frame, blanked inside, title column and the colours left behind.
#include <gtest/gtest.h>

#include "console/console.h"
#include "console/screen.h"
#include "screens/drawing.h"
#include "support/console_test.h"
#include "support/screen_text.h"
#include "support/scripted_terminal.h"

namespace merlanto {
namespace {

using test::cursorColumnInWindow;
using test::cursorRowInWindow;
using test::rowText;

using Drawing = test::ConsoleTest;

// Draws over a screen already in other colours, to show that the panel sets its own and leaves the
// cells outside it alone.
TEST_F(Drawing, FullPanelFrameTitleAndInside) {
    console.setTextColor(7);
    console.setBackground(1);
    console.writeText("junk");
    drawPanel(console, 1, 3, 80, 23, "Vale");
    const std::uint8_t frame = attributeOf(2, 0);
    // The top left corner holds 249, unlike the other three, which hold 187, 200 and 188.
    EXPECT_EQ(screen().cell(1, 3), (Cell{249, frame}));
    EXPECT_EQ(screen().cell(2, 3), (Cell{205, frame}));
    EXPECT_EQ(screen().cell(80, 3), (Cell{187, frame}));
    EXPECT_EQ(screen().cell(1, 12), (Cell{186, frame}));
    EXPECT_EQ(screen().cell(80, 12), (Cell{186, frame}));
    EXPECT_EQ(screen().cell(1, 23), (Cell{200, frame}));
    EXPECT_EQ(screen().cell(79, 23), (Cell{205, frame}));
    EXPECT_EQ(screen().cell(80, 23), (Cell{188, frame}));
    // The inside is blanked with character 0 in black on black, not with spaces, so a comparison
    // with ' ' would fail here.
    EXPECT_EQ(screen().cell(2, 4), (Cell{0, attributeOf(0, 0)}));
    EXPECT_EQ(screen().cell(79, 22), (Cell{0, attributeOf(0, 0)}));
    // 80 / 2 - 14 = 26, the column where the title starts; the edge runs on right up to column 25.
    EXPECT_EQ(rowText(screen(), 3, 26, 29), "Vale");
    EXPECT_EQ(screen().cell(26, 3).attribute, attributeOf(10, 0));
    EXPECT_EQ(screen().cell(25, 3).character, 205);
    // The title's colour stays set after the call, so text written next takes it unless the caller
    // changes it.
    EXPECT_EQ(screen().attribute(), attributeOf(10, 0));
    EXPECT_EQ(rowText(screen(), 1, 1, 4), "junk");  // outside the panel nothing changes
    EXPECT_EQ(screen().cell(1, 24).character, ' ');
}

TEST_F(Drawing, TitleColumnIsHalfTheRightEdgeLessFourteen) {
    struct Case {
        int left, top, right, bottom, titleColumn;
    };
    // The half is a whole-number division: 51 / 2 is 25, so right edges 50 and 51 both give column
    // 11. The left edge plays no part: the panel from 5 to 60 has its title at 30 - 14 = 16,
    // counted from the screen's edge.
    for (Case c : {Case{1, 3, 50, 10, 11}, Case{1, 3, 67, 10, 19}, Case{5, 5, 60, 12, 16},
                   Case{1, 3, 51, 10, 11}}) {
        // A new console for each case, so that a title left by the case before can't satisfy the
        // check.
        Console fresh(terminal);
        drawPanel(fresh, c.left, c.top, c.right, c.bottom, "T");
        EXPECT_EQ(fresh.screen().cell(c.titleColumn, c.top).character, 'T') << c.right;
        EXPECT_EQ(fresh.screen().cell(c.left, c.top).character, 249);
        EXPECT_EQ(fresh.screen().cell(c.right, c.bottom).character, 188);
    }
}

TEST_F(Drawing, EmptyTitleWritesNothingOverTheTopEdge) {
    drawPanel(console, 1, 3, 50, 10, "");
    for (int column = 2; column < 50; ++column) {
        EXPECT_EQ(screen().cell(column, 3).character, 205) << column;
    }
}

TEST_F(Drawing, PlainBackdropFillsRows3To23Only) {
    // These colours must not show in the backdrop, which sets 12 on 0 itself and leaves it set.
    console.setTextColor(14);
    console.setBackground(1);
    console.moveCursor(1, 2);
    console.writeText("row two");
    drawPlainBackdrop(console);
    for (int row = 3; row <= 23; ++row) {
        EXPECT_EQ(screen().cell(1, row), (Cell{176, attributeOf(12, 0)}));
        EXPECT_EQ(screen().cell(80, row), (Cell{176, attributeOf(12, 0)}));
    }
    EXPECT_EQ(rowText(screen(), 2, 1, 7), "row two");
    EXPECT_EQ(screen().cell(1, 24).character, ' ');
    // The cursor ends at the start of the row below the last one filled.
    EXPECT_EQ(cursorRowInWindow(screen()), 24);
    EXPECT_EQ(cursorColumnInWindow(screen()), 1);
    EXPECT_EQ(screen().attribute(), attributeOf(12, 0));
}

TEST_F(Drawing, BarFillsOneRowFromItsColumn) {
    // Unlike the panel and the backdrop, the bar is drawn in the colours the caller has set.
    console.setTextColor(4);
    console.setBackground(4);
    drawBar(console, 1, 2);
    for (int column = 1; column <= 80; ++column) {
        EXPECT_EQ(screen().cell(column, 2), (Cell{219, attributeOf(4, 4)}));
    }
    // Filling up to column 80 takes the cursor on to the start of the next row.
    EXPECT_EQ(cursorRowInWindow(screen()), 3);
    EXPECT_EQ(cursorColumnInWindow(screen()), 1);
}

}  // namespace
}  // namespace merlanto
