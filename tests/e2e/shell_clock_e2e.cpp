// The command shell and the clock on a real terminal: a shell run with the terminal in its
// normal mode, a command typed in it, Ctrl-C in it leaving the program alone, EXIT (or the
// shell's death) bringing back the full frame, a hang-up in it ending the program; and the time
// of day in the clock panel.
#include <gtest/gtest.h>

#include <signal.h>

#include <ctime>
#include <fstream>
#include <string>

#include "e2e/process_watch.h"
#include "e2e/tmux_session.h"
#include "support/screen_text.h"
#include "support/test_folder.h"

namespace merlanto::test {
namespace {

using namespace std::chrono_literals;

// The shell runs /bin/sh with a prompt a test can wait for.
SessionOptions withShell() {
    SessionOptions options;
    options.environment = {"COMSPEC=/bin/sh", "PS1=tienda$ "};
    return options;
}

TEST(ShellOnScreen, TypeACommandThenExitAndTheFrameIsRedrawn) {
    TestFolder folder;
    const SessionOptions options = withShell();
    TmuxSession session(folder.path(), options);
    ASSERT_TRUE(session.waitForMenuBar());
    ASSERT_TRUE(session.choose("Nuevo", " Ms Dos Shell"));
    ASSERT_TRUE(session.waitForRow(1, "Teclee EXIT para volver"));
    ASSERT_TRUE(session.waitForRow(2, "tienda$"));
    EXPECT_EQ(session.paneFormat("#{alternate_on}"), "0");

    session.text("echo socios: $((40 + 2))");
    session.keys("Enter");
    ASSERT_TRUE(session.waitFor("socios: 42"));
    // Ctrl-C reaches the shell and the waiting program alike; only the shell reacts.
    session.text("sleep 30");
    session.keys("Enter");
    const int program = session.programPid();
    ASSERT_TRUE(eventually([&] { return hasDescendantNamed(program, "sleep"); }, 10s))
        << "the shell never ran the command";
    session.keys("C-c");
    ASSERT_TRUE(session.waitForRow(6, "tienda$"));
    session.text("exit");
    session.keys("Enter");

    ASSERT_TRUE(session.waitFor("* MERLANTO  v1.0 *"));
    EXPECT_EQ(session.row(1).find("█████████ MERLANTO v1.0   "), 0u) << session.row(1);
    EXPECT_EQ(session.row(2),
              "██  Nuevo  ██████  Socio  ████████  Listar  ███  Cambios  █████████  Ayuda  ████");
    EXPECT_NE(session.row(25).find("MERLANTO  v1.0 -- TRUV  SOFTWARE"), std::string::npos);
    EXPECT_EQ(session.screen().find("socios: 42"), std::string::npos);
    EXPECT_EQ(session.paneFormat("#{alternate_on}"), "1");

    // The program goes on as before: the menus answer, and it ends normally.
    session.keys("M-s");
    ASSERT_TRUE(session.waitFor(" Nuevo socio"));
    session.keys("Escape");
    session.keys("M-e");
    EXPECT_EQ(session.waitForExit(), 0);
}

TEST(ShellOnScreen, AShellKilledBeforeHandingBackTheTerminalLeavesTheProgramWorking) {
    TestFolder folder;
    const SessionOptions options = withShell();
    TmuxSession session(folder.path(), options);
    ASSERT_TRUE(session.waitForMenuBar());
    ASSERT_TRUE(session.choose("Nuevo", " Ms Dos Shell"));
    ASSERT_TRUE(session.waitForRow(2, "tienda$"));
    // The interactive shell holds the terminal's foreground and dies without returning it.
    session.text("kill -9 $$");
    session.keys("Enter");
    ASSERT_TRUE(session.waitFor("* MERLANTO  v1.0 *"));
    session.keys("M-s");
    ASSERT_TRUE(session.waitFor(" Nuevo socio"));
    session.keys("Escape");
    session.keys("M-e");
    EXPECT_EQ(session.waitForExit(), 0);
}

TEST(ShellOnScreen, AHangUpWhileTheShellRunsEndsTheProgram) {
    TestFolder folder;
    SessionOptions options = withShell();
    // The hang-up's SIGCONT can cancel the stop the leak checker of a sanitized build waits
    // for, and leave the program spinning; its report would go to a terminal that is gone.
    options.environment.push_back("ASAN_OPTIONS=detect_leaks=0");
    TmuxSession session(folder.path(), options);
    ASSERT_TRUE(session.waitForMenuBar());
    ASSERT_TRUE(session.choose("Nuevo", " Ms Dos Shell"));
    ASSERT_TRUE(session.waitForRow(2, "tienda$"));
    EXPECT_TRUE(session.hangUp());  // the terminal goes away, as when a remote connection drops
}

std::string clockText(std::time_t when) {
    std::tm tm{};
    localtime_r(&when, &tm);
    return "LA HORA ES--> " + std::to_string(tm.tm_hour) + ":" + std::to_string(tm.tm_min);
}

TEST(ClockOnScreen, ShowsTheTimeOfDay) {
    TestFolder folder;
    TmuxSession session(folder.path());
    ASSERT_TRUE(session.waitForMenuBar());
    // "Socio" opens on position 1; Down three times is " Hora ".
    session.keys("M-s");
    ASSERT_TRUE(session.waitFor(" Hora "));
    session.keys("Down");
    session.keys("Down");
    session.keys("Down");
    const std::time_t before = std::time(nullptr);
    session.keys("Enter");
    ASSERT_TRUE(session.waitFor("LA HORA ES--> "));
    const std::time_t after = std::time(nullptr);
    const std::string row = session.row(6);
    const std::string shown = row.substr(row.find("LA HORA ES--> "));
    const std::string trimmed = shown.substr(0, shown.find_first_of(" ║", 14));
    EXPECT_TRUE(trimmed == clockText(before) || trimmed == clockText(after)) << row;
    EXPECT_EQ(session.row(7).rfind("║  Pulse una tecla para continuar", 0), 0u) << session.row(7);
    session.text("x");
    ASSERT_TRUE(session.waitForRow(6, shadedRow()));
    session.keys("M-e");
    EXPECT_EQ(session.waitForExit(), 0);
}

}  // namespace
}  // namespace merlanto::test
