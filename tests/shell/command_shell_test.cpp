// " Ms Dos Shell" with a real child: a small script stands in for the command interpreter and
// reports what it was given (its arguments, its environment, its signal handling), while the
// scripted terminal records the hand-over and the redraw.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "console/console.h"
#include "shell/command_shell.h"
#include "support/environment_setting.h"
#include "support/program_run.h"
#include "support/screen_text.h"
#include "support/scripted_terminal.h"
#include "support/test_folder.h"

namespace merlanto {
namespace {

using test::consoleScreen;
using test::Ending;
using test::rowText;

std::string fileText(const std::string& name) {
    std::ifstream in(name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A stand-in interpreter in the test folder; the folder's absolute path is part of its name.
std::string writeInterpreter(const std::string& name, const std::string& body) {
    const std::string path = (std::filesystem::current_path() / name).string();
    std::ofstream(path) << "#!/bin/sh\n" << body;
    ::chmod(path.c_str(), 0755);
    return path;
}

// Changes the clock while the child runs, and keeps the screen the child started under.
class HandOverTerminal : public test::ScriptedTerminal {
  public:
    void suspend() override {
        ScriptedTerminal::suspend();
        atHandOver = presented();
        setClock(2024, 3, 15, 18, 30);
    }
    Screen atHandOver;
};

volatile std::sig_atomic_t interruptsSeen = 0;
extern "C" void countInterrupt(int) {
    interruptsSeen = interruptsSeen + 1;
}

class CommandShell : public ::testing::Test {
  protected:
    void SetUp() override {
        test::startFresh(terminal);
        setTextColor(2);  // green on black, as a pull-down's highlight leaves it
    }
    test::RunOutcome runShell() { return test::runCommand(runCommandShell); }

    test::TestFolder folder;
    HandOverTerminal terminal;
};

TEST_F(CommandShell, RunsTheInterpreterWithOnlyItsNameAndTheProgramsEnvironmentAndWaits) {
    const std::string interpreter =
        writeInterpreter("interpreter",
                         "echo \"$0|$#\" > arguments.txt\nenv > environment.txt\nsleep 0.3\n"
                         "echo done > finished.txt\n");
    test::EnvironmentSetting comspec("COMSPEC", interpreter);
    test::EnvironmentSetting mark("MERLANTO_SHOP", "Videoclub Sol");
    ASSERT_EQ(runShell().ending, Ending::returned);
    EXPECT_EQ(fileText("arguments.txt"), interpreter + "|0\n");
    EXPECT_NE(fileText("environment.txt").find("\nMERLANTO_SHOP=Videoclub Sol\n"),
              std::string::npos);
    EXPECT_NE(fileText("environment.txt").find("COMSPEC=" + interpreter), std::string::npos);
    // Written after the pause: the program waited for the child to end.
    EXPECT_EQ(fileText("finished.txt"), "done\n");
    EXPECT_EQ(terminal.suspends(), 1);
    EXPECT_EQ(terminal.resumes(), 1);
}

TEST_F(CommandShell, TheChildStartsUnderTheMessageAndTheFrameIsRedrawnWithTheNewDate) {
    test::EnvironmentSetting comspec("COMSPEC", writeInterpreter("interpreter", "exit 3\n"));
    terminal.setClock(1998, 1, 5);
    ASSERT_EQ(runShell().ending, Ending::returned);

    const Screen& handedOver = terminal.atHandOver;
    EXPECT_EQ(rowText(handedOver, 1, 1, 24), "Teclee EXIT para volver ");
    EXPECT_EQ(rowText(handedOver, 2), std::string(80, ' '));
    EXPECT_EQ(handedOver.cell(1, 1).attribute, 0x02);
    EXPECT_EQ(handedOver.cursorScreenColumn(), 1);
    EXPECT_EQ(handedOver.cursorScreenRow(), 2);

    const Screen& after = consoleScreen();
    EXPECT_NE(rowText(after, 1).find(" MERLANTO v1.0   Viernes 15 de Marzo  2024"),
              std::string::npos)
        << rowText(after, 1);
    EXPECT_EQ(rowText(after, 2, 1, 11), "██  Nuevo  ");
    EXPECT_EQ(rowText(after, 3, 1, 3), "░░░");
    EXPECT_EQ(rowText(after, 14, 24, 41), "* MERLANTO  v1.0 *");
    EXPECT_NE(rowText(after, 25).find("MERLANTO  v1.0 -- TRUV  SOFTWARE"), std::string::npos);
}

TEST_F(CommandShell, AnInterpreterThatCannotStartOnlyFlashesTheMessage) {
    const std::string cases[] = {"/no/such/interpreter", "not-executable.txt"};
    std::ofstream("not-executable.txt") << "echo ran > ran.txt\n";
    for (const std::string& name : cases) {
        test::EnvironmentSetting comspec("COMSPEC", name);
        HandOverTerminal fresh;
        test::startFresh(fresh);
        EXPECT_EQ(test::runCommand(runCommandShell).ending, Ending::returned) << name;
        EXPECT_EQ(fresh.resumes(), fresh.suspends()) << name;
        EXPECT_EQ(rowText(consoleScreen(), 14, 24, 41), "* MERLANTO  v1.0 *") << name;
    }
    EXPECT_FALSE(std::filesystem::exists("ran.txt"));
}

TEST_F(CommandShell, TheInterpreterNameIsNeverReadAsACommandLine) {
    const std::string interpreter =
        writeInterpreter("shell; touch injected", "echo ran > ran.txt\n");
    test::EnvironmentSetting comspec("COMSPEC", interpreter);
    ASSERT_EQ(runShell().ending, Ending::returned);
    EXPECT_EQ(fileText("ran.txt"), "ran\n");
    EXPECT_FALSE(std::filesystem::exists("injected"));
}

TEST_F(CommandShell, CtrlCInTheShellDoesNotReachTheProgramAndWorksInTheChild) {
    struct sigaction counting {};
    counting.sa_handler = countInterrupt;
    sigemptyset(&counting.sa_mask);
    struct sigaction oldInterrupt {};
    struct sigaction oldQuit {};
    sigaction(SIGINT, &counting, &oldInterrupt);
    sigaction(SIGQUIT, &counting, &oldQuit);
    interruptsSeen = 0;

    // The keys reach the whole foreground group: here, the waiting program. The child's own
    // handling shows in its ignored-signals mask.
    test::EnvironmentSetting comspec(
        "COMSPEC", writeInterpreter("interpreter",
                                    "kill -INT $PPID\nkill -QUIT $PPID\n"
                                    "grep '^SigIgn:' /proc/$$/status > ignored.txt\n"));
    const auto outcome = runShell();

    struct sigaction afterInterrupt {};
    struct sigaction afterQuit {};
    sigaction(SIGINT, &oldInterrupt, &afterInterrupt);
    sigaction(SIGQUIT, &oldQuit, &afterQuit);
    ASSERT_EQ(outcome.ending, Ending::returned);
    EXPECT_EQ(interruptsSeen, 0);
    EXPECT_EQ(afterInterrupt.sa_handler, countInterrupt);
    EXPECT_EQ(afterQuit.sa_handler, countInterrupt);

    const std::string ignored = fileText("ignored.txt");
    ASSERT_EQ(ignored.rfind("SigIgn:", 0), 0u) << ignored;
    const unsigned long long mask = std::stoull(ignored.substr(7), nullptr, 16);
    EXPECT_EQ(mask & (1ull << (SIGINT - 1)), 0u) << ignored;
    EXPECT_EQ(mask & (1ull << (SIGQUIT - 1)), 0u) << ignored;
}

TEST(CommandInterpreter, ComspecThenShellThenBinSh) {
    struct Case {
        std::optional<std::string> comspec;
        std::optional<std::string> shell;
        std::string chosen;
    };
    const Case cases[] = {
        {"/opt/shop/cmd", "/bin/bash", "/opt/shop/cmd"},
        {std::nullopt, "/bin/bash", "/bin/bash"},
        {"", "/bin/zsh", "/bin/zsh"},
        {std::nullopt, std::nullopt, "/bin/sh"},
        {"", "", "/bin/sh"},
    };
    for (const Case& c : cases) {
        test::EnvironmentSetting comspec("COMSPEC", c.comspec);
        test::EnvironmentSetting shell("SHELL", c.shell);
        EXPECT_EQ(commandInterpreter(), c.chosen);
    }
}

TEST(CommandShellMenu, ChosenFromTheNuevoMenuAndThenTheMenuBarAgain) {
    test::TestFolder folder;
    test::EnvironmentSetting comspec("COMSPEC",
                                     writeInterpreter("interpreter", "echo ran > ran.txt\n"));
    test::ScriptedTerminal program;
    program.choose("Nuevo", " Ms Dos Shell").alt('s');
    EXPECT_EQ(test::runWholeProgram(program).ending, Ending::scriptEnded);
    EXPECT_EQ(fileText("ran.txt"), "ran\n");
    EXPECT_EQ(program.suspends(), 1);
    EXPECT_EQ(program.resumes(), 1);
    // After the redraw and the close step the menu bar took Alt+S and opened "Socio".
    EXPECT_EQ(rowText(program.presented(), 7, 14, 26), " Buscar socio");
}

}  // namespace
}  // namespace merlanto
