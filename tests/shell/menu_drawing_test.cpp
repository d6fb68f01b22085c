// The pull-downs as they appear: frame, red inside, shadow, item texts and highlights.
#include <gtest/gtest.h>

#include "console/console.h"
#include "console/screen.h"
#include "shell/menu_drawing.h"
#include "shell/menu_state.h"
#include "support/program_run.h"
#include "support/screen_text.h"
#include "support/scripted_terminal.h"
#include "support/shop_menus.h"
#include "support/test_folder.h"

namespace merlanto {
namespace {

using test::Key;
using test::rowText;
using test::ScriptedTerminal;

// Light green on red for the frame, with black, cyan and white on magenta below for the inside,
// the items and the highlight. The shadow is black on black, so its cells are told apart by
// attribute and character, not by what is seen.
const std::uint8_t kFrame = attributeOf(10, 4);
const std::uint8_t kInside = attributeOf(0, 4);
const std::uint8_t kShadow = attributeOf(0, 0);
const std::uint8_t kItem = attributeOf(3, 4);
const std::uint8_t kHighlight = attributeOf(15, 5);

// Opens a menu by its key in the whole program and returns the screen the user then sees.
Screen openedScreen(char menuKey, int downs = 0) {
    // The screen is returned by value, since the terminal and the folder end here. Each Down
    // starts from the position the menu opens on, which equals its index, and wraps after position
    // 4.
    test::TestFolder folder;
    ScriptedTerminal terminal;
    terminal.alt(menuKey);
    for (int i = 0; i < downs; ++i)
        terminal.key(Key::Down);
    // The script ends with the menu still open, so the last screen presented shows the pull-down.
    test::runWholeProgram(terminal);
    return terminal.presented();
}

TEST(PullDowns, EachBoxHasItsFrameInsideShadowAndItems) {
    // The index serves twice: it picks the menu, and it is the position expected to be highlighted
    // when that menu opens.
    for (int index = 0; index < static_cast<int>(test::kShopMenus.size()); ++index) {
        const test::ShopMenu& shown = test::kShopMenus[index];
        const Screen screen = openedScreen(shown.altLetter);
        const int x1 = shown.boxLeft;
        const int x2 = shown.boxRight;
        SCOPED_TRACE(index);
        // Codes 201, 205, 187, 186, 200 and 188 are the double-line corners and edges of the PC
        // character set; the box spans rows 3 to 15.
        EXPECT_EQ(screen.cell(x1, 3), (Cell{201, kFrame}));
        EXPECT_EQ(screen.cell(x1 + 1, 3), (Cell{205, kFrame}));
        EXPECT_EQ(screen.cell(x2, 3), (Cell{187, kFrame}));
        EXPECT_EQ(screen.cell(x1, 9), (Cell{186, kFrame}));
        EXPECT_EQ(screen.cell(x2, 9), (Cell{186, kFrame}));
        EXPECT_EQ(screen.cell(x1, 15), (Cell{200, kFrame}));
        EXPECT_EQ(screen.cell(x2 - 1, 15), (Cell{205, kFrame}));
        EXPECT_EQ(screen.cell(x2, 15), (Cell{188, kFrame}));
        EXPECT_EQ(screen.cell(x1 + 1, 4), (Cell{0, kInside}));
        EXPECT_EQ(screen.cell(x2 - 1, 14), (Cell{0, kInside}));
        for (int row = 4; row <= 16; ++row)
            EXPECT_EQ(screen.cell(x2 + 1, row), (Cell{0, kShadow}));
        // The shadow is the box moved one cell right and down; its corner at row 16 belongs to
        // both loops.
        for (int column = x1 + 1; column <= x2 + 1; ++column) {
            EXPECT_EQ(screen.cell(column, 16), (Cell{0, kShadow}));
        }
        EXPECT_EQ(screen.cell(x1, 16).character, 176);  // the shadow starts one column right
        EXPECT_EQ(screen.cell(x2 + 1, 3).character, 176);
        for (int position = 0; position < static_cast<int>(shown.items.size()); ++position) {
            const std::string_view text = shown.items[position];
            const int row = test::itemRowOnScreen(position);
            // Width is counted in screen columns, not bytes: " Listar por año" fills 15 cells,
            // though its ñ takes two bytes in UTF-8.
            const int width = test::columnsOf(text);
            EXPECT_EQ(rowText(screen, row, shown.itemColumn, shown.itemColumn + width - 1), text);
            for (int i = 0; i < width; ++i) {
                EXPECT_EQ(screen.cell(shown.itemColumn + i, row).attribute,
                          position == index ? kHighlight : kItem);
            }
        }
        // The title stands highlighted with one empty cell after it, framed by blue blanks.
        const int h = shown.highlightColumn;
        // The highlight begins with a blank before the title. For Cambios it starts at column 49
        // and the width is 8, so the empty cell is at 57 and the blue blanks at 48 and 58.
        const int width = 1 + static_cast<int>(shown.title.size());
        EXPECT_EQ(screen.cell(h, 2), (Cell{' ', attributeOf(2, 4)}));
        EXPECT_EQ(screen.cell(h + width, 2), (Cell{0, attributeOf(2, 4)}));
        EXPECT_EQ(screen.cell(h - 1, 2), (Cell{' ', attributeOf(14, 1)}));
        EXPECT_EQ(screen.cell(h + width + 1, 2), (Cell{' ', attributeOf(12, 1)}));
        // The header is still on row 1: nothing scrolled.
        EXPECT_EQ(rowText(screen, 1, 10, 24), " MERLANTO v1.0 ");
    }
}

TEST(PullDowns, ListarOpensOnItsEmptyPositionWithNoHighlight) {
    const Screen screen = openedScreen('l');
    // All rows inside the box are searched, not just row 9 where position 2 stands, so a highlight
    // put on a neighbouring item would be found too.
    for (int row = 4; row <= 14; ++row) {
        for (int column = 29; column <= 51; ++column) {
            EXPECT_NE(screen.cell(column, row).attribute, kHighlight) << column << "," << row;
        }
    }
    EXPECT_EQ(screen.cell(30, 9), (Cell{0, kInside}));
    EXPECT_EQ(screen.cell(40, 9), (Cell{0, kInside}));
}

TEST(PullDowns, HighlightIsExactlyAsWideAsItsText) {
    struct Case {
        char key;
        int downs;
        int row;
        int firstColumn;
        int width;
    };
    // " Hora " is six cells, its trailing blank included; " Devolver juego" fifteen.
    for (Case c : {Case{'s', 3, 13, 14, 6}, Case{'c', 1, 13, 42, 15}}) {
        const Screen screen = openedScreen(c.key, c.downs);
        // The scan goes one cell past the text on either side, so a highlight that is too wide
        // fails as well as one that is too narrow.
        for (int column = c.firstColumn - 1; column <= c.firstColumn + c.width; ++column) {
            const bool inside = column >= c.firstColumn && column < c.firstColumn + c.width;
            EXPECT_EQ(screen.cell(column, c.row).attribute == kHighlight, inside) << column;
        }
    }
}

TEST(PullDowns, MovingTheHighlightRestoresThePreviousItem) {
    const Screen screen = openedScreen('n', 1);
    // Position 0 was highlighted at the opening and must be back in the item colours once Down has
    // moved to position 1, two rows lower.
    EXPECT_EQ(screen.cell(3, 5).attribute, kItem);
    EXPECT_EQ(screen.cell(3, 7).attribute, kHighlight);
    EXPECT_EQ(rowText(screen, 7, 3, 14), " Nuevo juego");
}

TEST(PullDowns, SwitchingMenusLeavesNothingOfTheFirstBox) {
    test::TestFolder folder;
    ScriptedTerminal terminal;
    terminal.alt('n').key(Key::Right);
    test::runWholeProgram(terminal);
    const Screen& screen = terminal.presented();
    // These two cells held the corner of the first box and the start of its shadow; 176 is the
    // backdrop's character.
    EXPECT_EQ(screen.cell(1, 3).character, 176);
    EXPECT_EQ(screen.cell(2, 16).character, 176);
    EXPECT_EQ(screen.cell(5, 2).attribute, attributeOf(14, 1));  // "Nuevo" back to yellow
    // Only the hot letter is yellow; the rest of the title is light red.
    EXPECT_EQ(screen.cell(6, 2).attribute, attributeOf(12, 1));
    EXPECT_EQ(screen.cell(12, 3).character, 201);
}

// The drawing functions are called directly, without the main loop. Each leaves its last colours
// set on the screen, and whatever is written next without setting its own takes them over, so
// these values are part of what callers see.
TEST(PullDowns, DrawItemHighlightLeavesGreenOnBlack) {
    ScriptedTerminal terminal;
    test::FreshCounter session(terminal);
    const Screen& screen = session.console.screen();
    // The menu has to be selected before any drawing, because the drawing functions take what to
    // show from the menu state.
    selectMenu(session.menu, 3);
    drawPullDown(session.console, session.menu);
    EXPECT_EQ(screen.attribute(), attributeOf(3, 4));
    drawItemHighlight(session.console, session.menu);
    EXPECT_EQ(screen.attribute(), attributeOf(2, 0));
    highlightMenuTitle(session.console, session.menu);
    EXPECT_EQ(screen.attribute(), attributeOf(2, 4));
    drawMenuBar(session.console);
    EXPECT_EQ(screen.attribute(), attributeOf(12, 1));
}

}  // namespace
}  // namespace merlanto
