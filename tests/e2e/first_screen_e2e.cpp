// The program on a real terminal: the first screen with its glyphs, colours and today's date,
// and every way out leaving the terminal as it was.
#include <gtest/gtest.h>
#include <signal.h>

#include <ctime>

#include "e2e/tmux_session.h"
#include "support/screen_text.h"
#include "support/test_folder.h"

namespace merlanto::test {
namespace {

// Builds the date in local time as the header must show it, the day without a leading zero. Both
// tables follow std::tm, where tm_wday 0 is Sunday and tm_mon 0 is January.
std::string todayInSpanish() {
    static const char* days[] = {"Domingo", "Lunes",   "Martes", "Miercoles",
                                 "Jueves",  "Viernes", "Sabado"};
    static const char* months[] = {"Enero",      "Febrero", "Marzo",     "Abril",
                                   "Mayo",       "Junio",   "Julio",     "Agosto",
                                   "Septiembre", "Octubre", "Noviembre", "Diciembre"};
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    // Month 7, counted from 0, is Agosto; it gets one space before the year where the other months
    // get two.
    const std::string gap = tm.tm_mon == 7 ? " " : "  ";
    return std::string(days[tm.tm_wday]) + " " + std::to_string(tm.tm_mday) + " de " +
           months[tm.tm_mon] + gap + std::to_string(tm.tm_year + 1900);
}

// Call it after waitForExit: it asks tmux for the modes the ended program left in the pane. The
// alternate screen must be off and the cursor visible.
void expectTerminalRestored(TmuxSession& session) {
    EXPECT_EQ(session.paneFormat("#{alternate_on}"), "0");
    // The three flags are read as one string, so a single mouse mode left on, giving 100 for
    // instance, fails the check.
    EXPECT_EQ(session.paneFormat("#{mouse_any_flag}#{mouse_button_flag}#{mouse_standard_flag}"),
              "000");
    EXPECT_EQ(session.paneFormat("#{cursor_flag}"), "1");
}

TEST(FirstScreen, ShowsTheFrameGlyphsColoursAndTodaysDate) {
    TestFolder folder;
    TmuxSession session(folder.path());
    ASSERT_TRUE(session.waitForMenuBar());
    const std::string header = session.row(1);
    EXPECT_EQ(header.find("█████████ MERLANTO v1.0   " + todayInSpanish()), 0u) << header;
    EXPECT_EQ(session.row(2),
              "██  Nuevo  ██████  Socio  ████████  Listar  ███  Cambios  █████████  Ayuda  ████");
    EXPECT_EQ(session.row(3), shadedRow());
    EXPECT_NE(session.row(25).find("   MERLANTO  v1.0 -- TRUV  SOFTWARE"), std::string::npos);

    const std::string coloured = session.screen(true);
    // Red bar, white header and light green date on red; yellow hot letter on blue.
    EXPECT_NE(coloured.find("\033[97m MERLANTO v1.0"), std::string::npos) << coloured;
    // The colour changes after the hot letter, so an escape splits the word and a search for plain
    // Nuevo would not match here.
    EXPECT_NE(coloured.find("\033[93m  N\033[91muevo"), std::string::npos);
    EXPECT_NE(coloured.find("\033[31m* MERLANTO  v1.0 *"), std::string::npos);
    EXPECT_NE(coloured.find("\033[92m   MERLANTO  v1.0 -- TRUV  SOFTWARE"), std::string::npos);
}

TEST(FirstScreen, AltEEndsWithStatusZeroAndRestoresTheTerminal) {
    TestFolder folder;
    TmuxSession session(folder.path());
    ASSERT_TRUE(session.waitForMenuBar());
    session.keys("M-e");
    EXPECT_EQ(session.waitForExit(), 0);
    expectTerminalRestored(session);
}

TEST(FirstScreen, CtrlREndsLikeAltE) {
    TestFolder folder;
    TmuxSession session(folder.path());
    ASSERT_TRUE(session.waitForMenuBar());
    session.keys("C-r");
    EXPECT_EQ(session.waitForExit(), 0);
}

TEST(FirstScreen, CtrlCEndsWithCaretCAndStatus255) {
    TestFolder folder;
    TmuxSession session(folder.path());
    ASSERT_TRUE(session.waitForMenuBar());
    session.keys("C-c");
    EXPECT_EQ(session.waitForExit(), 255);
    // The pane outlives the program, so its last output can still be read after the exit.
    EXPECT_NE(session.screen().find("^C"), std::string::npos);
    expectTerminalRestored(session);
}

TEST(FirstScreen, TerminationSignalsRestoreTheTerminal) {
    for (int signal : {SIGTERM, SIGHUP}) {
        TestFolder folder;
        TmuxSession session(folder.path());
        ASSERT_TRUE(session.waitForMenuBar());
        const int pid = session.programPid();
        // kill takes 0 or a negative number as a group of processes, which could include the test
        // itself, so such a value must stop here.
        ASSERT_GT(pid, 0);
        ASSERT_EQ(kill(pid, signal), 0);
        // The shell's convention for an end by signal: SIGTERM is 15 and gives 143, SIGHUP is 1
        // and gives 129.
        EXPECT_EQ(session.waitForExit(), 128 + signal);
        expectTerminalRestored(session);
    }
}

TEST(FirstScreen, ASmallTerminalShowsANoticeAndTheScreenComesBack) {
    TestFolder folder;
    TmuxSession session(folder.path());
    ASSERT_TRUE(session.waitForMenuBar());
    session.resize(60, 20);
    EXPECT_TRUE(session.waitFor("80 columnas y 25 filas"));
    // Exactly the size the notice names must be enough. The backdrop and the menu bar are awaited
    // separately, as both must be drawn again.
    session.resize(80, 25);
    EXPECT_TRUE(session.waitFor("* MERLANTO  v1.0 *"));
    EXPECT_TRUE(session.waitForRow(2, "Cambios"));
}

}  // namespace
}  // namespace merlanto::test
