// " Hora " through the scripted terminal: the clock panel with the hour and minute unpadded,
// and the single key byte it waits for.
#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "shell/menu_state.h"
#include "support/program_run.h"
#include "support/screen_text.h"
#include "support/scripted_terminal.h"
#include "support/test_folder.h"
#include "tools/clock.h"

namespace merlanto {
namespace {

using test::Ending;
using test::rowText;

TEST(Clock, ShowsHourAndMinuteUnpaddedInTheSmallPanel) {
    struct Case {
        int hour;
        int minute;
        std::string shown;
    };
    // The digits are shown without padding, so 9:05 comes out as 9:5 and midnight as 0:0; 14:30
    // and 23:59 cover two digits on both sides.
    const Case cases[] = {
        {9, 5, "LA HORA ES--> 9:5"},
        {0, 0, "LA HORA ES--> 0:0"},
        {14, 30, "LA HORA ES--> 14:30"},
        {23, 59, "LA HORA ES--> 23:59"},
    };
    // Each case has a terminal and a session of its own, so the count of one snapshot and the
    // finished script below belong to that case alone.
    for (const Case& c : cases) {
        test::ScriptedTerminal terminal;
        test::FreshCounter session(terminal);
        terminal.setClock(2024, 3, 15, c.hour, c.minute, 58);
        terminal.byte('x');
        EXPECT_EQ(test::runCommand(session.counter, showTime).ending, Ending::returned);
        ASSERT_EQ(terminal.snapshots().size(), 1u);
        const Screen& shown = terminal.snapshots()[0];
        EXPECT_EQ(shown.cell(1, 3).character, 249);
        EXPECT_EQ(shown.cell(50, 10).character, 188);
        // Window (3,5)-(49,9): its first row stays empty.
        EXPECT_EQ(rowText(shown, 5, 3, 49), std::string(47, ' '));
        // The text starts in column 3, so its last column is 2 plus its length: "LA HORA ES-->
        // 9:5" has 17 characters and ends in column 19. Column 20 must still hold 0, which shows
        // that neither padding nor seconds follow.
        const int end = 2 + static_cast<int>(c.shown.size());
        EXPECT_EQ(rowText(shown, 6, 3, end), c.shown);
        EXPECT_EQ(shown.cell(end + 1, 6).character, 0) << c.shown;
        EXPECT_EQ(rowText(shown, 7, 3, 33), " Pulse una tecla para continuar");
        EXPECT_EQ(shown.cell(3, 6).attribute, attributeOf(10, 0));
        EXPECT_TRUE(terminal.scriptDone());
        EXPECT_TRUE(test::wholeScreenWindow(session.console.screen()));
    }
}

TEST(Clock, AnExtendedKeyLeavesItsScanCodeForTheMenuBar) {
    test::TestFolder folder;
    test::ScriptedTerminal program;
    program.setClock(2024, 3, 15, 9, 5);
    // Alt+N at the clock.
    program.choose("Socio", " Hora ").alt('n');
    test::FreshCounter shop(program);
    EXPECT_EQ(test::runWholeProgram(shop).ending, Ending::scriptEnded);
    // The program runs on past the clock, so its panel is looked for among the snapshots; the last
    // screen already shows the opened menu.
    bool clockShown = false;
    for (const Screen& screen : program.snapshots())
        clockShown = clockShown || rowText(screen, 6, 3, 19) == "LA HORA ES--> 9:5";
    EXPECT_TRUE(clockShown);
    EXPECT_EQ(shop.menu.currentMenu, 0);
    EXPECT_EQ(rowText(program.presented(), 5, 3, 29), " Nueva pelicula de alquiler");
}

}  // namespace
}  // namespace merlanto
