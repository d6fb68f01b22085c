// The screen frame and the backdrop, cell by cell, with the date of a chosen day.
#include <gtest/gtest.h>

#include "console/console.h"
#include "console/screen.h"
#include "screens/drawing.h"
#include "screens/screen_frame.h"
#include "support/console_test.h"
#include "support/screen_text.h"
#include "support/scripted_terminal.h"

namespace merlanto {
namespace {

using test::cursorColumnInWindow;
using test::cursorRowInWindow;
using test::rowText;

using ScreenFrame = test::ConsoleTest;

// Each row is checked as text and then by colour. attributeOf takes the text colour first and the
// background second. Character 219 is the solid block, so a cell of 4 on 4 or 1 on 1 is one flat
// colour.
TEST_F(ScreenFrame, HeaderMenuBarBandAndFooter) {
    terminal.setClock(1998, 1, 5);  // a Monday
    drawScreenFrame(console);
    EXPECT_EQ(rowText(screen(), 1, 1, 9), "█████████");
    EXPECT_EQ(rowText(screen(), 1, 10, 26), " MERLANTO v1.0   ");
    EXPECT_EQ(rowText(screen(), 1, 27, 51), "Lunes 5 de Enero  1998   ");
    // The 25 characters of this date fill columns 27 to 51, so the solid bar has to take over at
    // column 52.
    for (int column = 52; column <= 80; ++column) {
        EXPECT_EQ(screen().cell(column, 1), (Cell{219, attributeOf(4, 4)})) << column;
    }
    EXPECT_EQ(screen().cell(1, 1).attribute, attributeOf(4, 4));
    EXPECT_EQ(screen().cell(10, 1).attribute, attributeOf(15, 4));
    EXPECT_EQ(screen().cell(27, 1).attribute, attributeOf(10, 4));
    EXPECT_EQ(screen().cell(80, 1), (Cell{219, attributeOf(4, 4)}));

    EXPECT_EQ(rowText(screen(), 2),
              "██  Nuevo  ██████  Socio  ████████  Listar  ███  Cambios  █████████  Ayuda  ████");
    // These are the columns of N, S, L, C and A, each two past the start of its title: "  Nuevo  "
    // starts at column 3, its letter stands at 5.
    for (int column : {5, 20, 37, 50, 70}) {
        EXPECT_EQ(screen().cell(column, 2).attribute, attributeOf(14, 1)) << column;
    }
    EXPECT_EQ(screen().cell(6, 2).attribute, attributeOf(12, 1));
    EXPECT_EQ(screen().cell(3, 2).attribute, attributeOf(14, 1));
    EXPECT_EQ(screen().cell(1, 2).attribute, attributeOf(1, 1));

    // These rows belong to the backdrop. Only column 1 is looked at, and only for not holding a
    // block.
    for (int row = 3; row <= 23; ++row) {
        EXPECT_NE(screen().cell(1, row).character, 219) << "row " << row;
    }
    // The band holds character 0, not a blank, so a fill with spaces would fail here although it
    // looks the same.
    for (int column = 1; column <= 80; ++column) {
        EXPECT_EQ(screen().cell(column, 24), (Cell{0, attributeOf(14, 1)})) << column;
    }
    EXPECT_EQ(rowText(screen(), 25, 10, 47), "   MERLANTO  v1.0 -- TRUV  SOFTWARE   ");
    EXPECT_EQ(screen().cell(10, 25).attribute, attributeOf(10, 4));
    EXPECT_EQ(screen().cell(9, 25), (Cell{' ', attributeOf(4, 4)}));
    EXPECT_EQ(screen().cell(48, 25), (Cell{' ', attributeOf(4, 4)}));
    // Colour and cursor stay behind for whatever writes next, so they are part of what the frame
    // promises.
    EXPECT_EQ(screen().attribute(), attributeOf(14, 1));
    EXPECT_EQ(cursorRowInWindow(screen()), 25);
    EXPECT_EQ(cursorColumnInWindow(screen()), 1);
}

TEST_F(ScreenFrame, DateNamesAndBlanks) {
    struct Case {
        int year, month, day;
        const char* text;
    };
    // Agosto is followed by one blank and the other months here by two. The day names carry no
    // accents.
    const Case cases[] = {
        {1997, 8, 17, "Domingo 17 de Agosto 1997   "},
        {1998, 1, 5, "Lunes 5 de Enero  1998   "},
        {2026, 12, 22, "Martes 22 de Diciembre  2026   "},
        {2025, 9, 3, "Miercoles 3 de Septiembre  2025   "},
        {2026, 2, 28, "Sabado 28 de Febrero  2026   "},
    };
    for (const Case& c : cases) {
        // The console is built before the clock is set, so the expected date can only come from a
        // clock read while drawing.
        Console fresh(terminal);
        terminal.setClock(c.year, c.month, c.day);
        drawScreenFrame(fresh);
        const std::string expected = c.text;
        // The text starts at column 27, so its last column is 26 plus its length: 28 characters
        // end at column 54. Bytes count as columns because these texts are plain ASCII.
        EXPECT_EQ(rowText(fresh.screen(), 1, 27, 26 + static_cast<int>(expected.size())), expected);
    }
}

TEST_F(ScreenFrame, BackdropPaintsRows3To23WithTheBannerAndPauses) {
    drawScreenFrame(console);
    // A copy, not a reference: the backdrops paint over the live screen, and the frame rows are
    // compared with this afterwards.
    const Screen before = screen();
    drawPlainBackdrop(console);
    drawBackdrop(console);
    for (int column = 1; column <= 80; ++column) {
        EXPECT_EQ(screen().cell(column, 3), (Cell{176, attributeOf(4, 0)}));
        EXPECT_EQ(screen().cell(column, 10), (Cell{176, attributeOf(4, 0)}));
        EXPECT_EQ(screen().cell(column, 18), (Cell{176, attributeOf(12, 0)}));
        EXPECT_EQ(screen().cell(column, 23), (Cell{176, attributeOf(4, 0)}));
        for (int row : {1, 2, 24, 25})
            EXPECT_EQ(screen().cell(column, row), before.cell(column, row));
    }
    // Together with rows 10 and 18 above, this pins the edges of the brighter band: colour 12
    // starts at row 11, ends at row 18, and row 19 is back to colour 4.
    EXPECT_EQ(screen().cell(1, 11), (Cell{176, attributeOf(12, 0)}));
    EXPECT_EQ(screen().cell(1, 19), (Cell{176, attributeOf(4, 0)}));
    EXPECT_EQ(rowText(screen(), 14, 24, 41), "* MERLANTO  v1.0 *");
    EXPECT_EQ(screen().cell(24, 14).attribute, attributeOf(4, 0));
    EXPECT_EQ(screen().cell(42, 14), (Cell{176, attributeOf(12, 0)}));
    EXPECT_EQ(screen().attribute(), attributeOf(10, 0));
    // The pauses of the frame and both backdrops add up to 30 ms; the main loop tests count
    // backdrops by this figure.
    EXPECT_EQ(terminal.slept(), std::chrono::milliseconds(30));
}

TEST_F(ScreenFrame, MenuTitleHighlightsItsHotLetter) {
    console.moveCursor(3, 2);
    writeMenuTitle(console, "C", "ambios");
    EXPECT_EQ(rowText(screen(), 2, 3, 13), "  Cambios  ");
    // The blanks before the hot letter take its colour, while the blanks after the title take the
    // colour of the rest.
    EXPECT_EQ(screen().cell(4, 2).attribute, attributeOf(14, 1));
    EXPECT_EQ(screen().cell(5, 2).attribute, attributeOf(14, 1));
    EXPECT_EQ(screen().cell(6, 2).attribute, attributeOf(12, 1));
    EXPECT_EQ(screen().cell(13, 2).attribute, attributeOf(12, 1));
    EXPECT_EQ(screen().attribute(), attributeOf(12, 1));
}

}  // namespace
}  // namespace merlanto
