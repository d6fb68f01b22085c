// How the command shell starts and comes back on a real terminal: the prompt under the message
// on terminals with and without an alternate screen, an interpreter named by a bare name or one
// that is missing, a file called like the interpreter in the shop's folder, a shell that stops
// itself, and a child that hides the cursor.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "e2e/tmux_session.h"
#include "support/test_folder.h"

namespace merlanto::test {
namespace {

// " Ms Dos Shell": "Nuevo" opens on position 0, Up twice is the shell.
void openShell(TmuxSession& session) {
    session.keys("M-n");
    ASSERT_TRUE(session.waitFor(" Ms Dos Shell"));
    session.keys("Up");
    session.keys("Up");
    session.keys("Enter");
    ASSERT_TRUE(session.waitForRow(1, "Teclee EXIT para volver"));
}

// Leaves the shell, checks the frame is back and the program still answers, and ends it.
void exitShellAndProgram(TmuxSession& session) {
    session.line("exit");
    ASSERT_TRUE(session.waitFor("* MERLANTO  v1.0 *"));
    session.keys("M-s");
    ASSERT_TRUE(session.waitFor(" Nuevo socio"));
    session.keys("Escape");
    ASSERT_TRUE(session.waitForMenusClosed());
    session.keys("M-e");
    EXPECT_EQ(session.waitForExit(), 0);
}

class PromptRow : public ::testing::TestWithParam<std::string> {};

TEST_P(PromptRow, ThePromptIsOnTheRowAfterTheMessageAndOutputGoesOnUnderIt) {
    TestFolder folder;
    SessionOptions options;
    options.term = GetParam();
    options.environment = {"COMSPEC=/bin/sh", "PS1=tienda$ "};
    TmuxSession session(folder.path(), options);
    ASSERT_TRUE(session.waitForMenuBar());
    openShell(session);
    ASSERT_TRUE(session.waitForRow(2, "tienda$"));
    session.line("echo socios: $((40 + 2))");
    ASSERT_TRUE(session.waitForRow(3, "socios: 42"));
    ASSERT_TRUE(session.waitForRow(4, "tienda$"));
    EXPECT_EQ(session.row(1), "Teclee EXIT para volver");
    exitShellAndProgram(session);
}

INSTANTIATE_TEST_SUITE_P(Each, PromptRow, ::testing::Values("xterm-256color", "linux", "vt220"),
                         [](const auto& testCase) {
                             std::string name = testCase.param;
                             for (char& ch : name) {
                                 if (ch == '-') ch = '_';
                             }
                             return name;
                         });

TEST(ShellStart, AMissingComspecFallsBackToTheUsersShell) {
    TestFolder folder;
    SessionOptions options;
    options.environment = {"COMSPEC=/no/such/interpreter", "SHELL=/bin/sh", "PS1=tienda$ "};
    TmuxSession session(folder.path(), options);
    ASSERT_TRUE(session.waitForMenuBar());
    openShell(session);
    ASSERT_TRUE(session.waitForRow(2, "tienda$"));
    exitShellAndProgram(session);
}

TEST(ShellStart, ABareNameIsFoundInPath) {
    TestFolder folder;
    SessionOptions options;
    // A home without start-up files of its own; bash still reads the system's, so its prompt
    // is not ours to choose and a command's output shows that it runs.
    options.environment = {"COMSPEC=bash", "SHELL=/no/such/shell",
                           "HOME=" + folder.path().string()};
    TmuxSession session(folder.path(), options);
    ASSERT_TRUE(session.waitForMenuBar());
    openShell(session);
    session.line("echo interprete-$((6 * 7))-${BASH_VERSION%%.*}");
    ASSERT_TRUE(session.waitFor("interprete-42-5"));
    exitShellAndProgram(session);
}

TEST(ShellStart, AFileNamedLikeTheInterpreterInTheShopsFolderIsNeverRun) {
    TestFolder folder;
    writeExecutable(folder.path() / "sh", "#!/bin/sh\necho ran > planted-ran.txt\n");
    SessionOptions options;
    // An empty entry in PATH does not stand for the current folder either.
    options.environment = {"COMSPEC=sh", "PATH=:/usr/bin:/bin", "PS1=tienda$ "};
    TmuxSession session(folder.path(), options);
    ASSERT_TRUE(session.waitForMenuBar());
    openShell(session);
    ASSERT_TRUE(session.waitForRow(2, "tienda$"));
    exitShellAndProgram(session);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "planted-ran.txt"));
}

struct StopCase {
    const char* name;
    std::string comspec;
    std::string stopCommand;
};

// Test names in CTest show the case, not its bytes.
void PrintTo(const StopCase& c, std::ostream* out) {
    *out << c.name;
}

class ShellStopsItself : public ::testing::TestWithParam<StopCase> {};

TEST_P(ShellStopsItself, TheShellGoesOnAndExitStillReturns) {
    const StopCase& c = GetParam();
    TestFolder folder;
    SessionOptions options;
    options.environment = {"COMSPEC=" + c.comspec, "HOME=" + folder.path().string(),
                           "PS1=tienda$ "};
    TmuxSession session(folder.path(), options);
    ASSERT_TRUE(session.waitForMenuBar());
    openShell(session);
    session.line("echo antes-$((1 + 1))");
    ASSERT_TRUE(session.waitFor("antes-2"));
    session.line(c.stopCommand);
    // The shell is continued with the terminal: it reads the next command.
    session.line("echo despues-$((6 * 7))");
    ASSERT_TRUE(session.waitFor("despues-42"));
    exitShellAndProgram(session);
}

INSTANTIATE_TEST_SUITE_P(Each, ShellStopsItself,
                         ::testing::Values(StopCase{"BashSuspend", "/bin/bash", "suspend"},
                                           StopCase{"ShStopsItself", "/bin/sh", "kill -STOP $$"}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(ShellStart, ACursorHiddenInTheShellIsShownAgainAfterIt) {
    TestFolder folder;
    SessionOptions options;
    options.environment = {"COMSPEC=/bin/sh", "PS1=tienda$ "};
    TmuxSession session(folder.path(), options);
    ASSERT_TRUE(session.waitForMenuBar());
    EXPECT_EQ(session.paneFormat("#{cursor_flag}"), "1");
    openShell(session);
    ASSERT_TRUE(session.waitForRow(2, "tienda$"));
    session.line("printf '\\033[?25l'; echo oculto");
    ASSERT_TRUE(session.waitFor("oculto"));
    ASSERT_EQ(session.paneFormat("#{cursor_flag}"), "0");
    session.line("exit");
    ASSERT_TRUE(session.waitFor("* MERLANTO  v1.0 *"));
    EXPECT_EQ(session.paneFormat("#{cursor_flag}"), "1");
    session.keys("M-e");
    EXPECT_EQ(session.waitForExit(), 0);
}

}  // namespace
}  // namespace merlanto::test
