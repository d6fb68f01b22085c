// " Ms Dos Shell" through the scripted terminal: which interpreters it offers the terminal and in
// which order, the screen the child starts under, the notice when none starts, the end on a
// hang-up, and the redraw afterwards. No child is really run here.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "shell/command_shell.h"
#include "support/environment_setting.h"
#include "support/program_run.h"
#include "support/screen_text.h"
#include "support/scripted_terminal.h"
#include "support/test_folder.h"

namespace merlanto {
namespace {

using test::Ending;
using test::rowText;

// An executable file in the test folder, by its absolute path.
std::string writeProgram(const std::string& name) {
    std::string path = (std::filesystem::current_path() / name).string();
    std::ofstream(path) << "#!/bin/sh\n";
    ::chmod(path.c_str(), 0755);
    return path;
}

// Changes the clock while the child runs, as time passes in a real shell.
class ClockMovingTerminal : public test::ScriptedTerminal {
  public:
    ChildOutcome runChild(const std::vector<std::string>& programs) override {
        setClock(2024, 3, 15, 18, 30);
        return ScriptedTerminal::runChild(programs);
    }
};

class CommandShell : public ::testing::Test {
  protected:
    void SetUp() override {
        console.setTextColor(2);  // green on black, as a pull-down's highlight leaves it
    }
    test::RunOutcome runShell() { return test::runCommand(shop.counter, runCommandShell); }

    test::TestFolder folder;
    ClockMovingTerminal terminal;
    test::FreshCounter shop{terminal};
    Console& console = shop.console;
    test::EnvironmentSetting comspec{"COMSPEC", std::nullopt};
    test::EnvironmentSetting shell{"SHELL", std::nullopt};
};

TEST_F(CommandShell, TheChildStartsUnderTheMessageAndTheFrameIsRedrawnWithTheNewDate) {
    terminal.setClock(1998, 1, 5);
    ASSERT_EQ(runShell().ending, Ending::returned);

    ASSERT_EQ(terminal.childRequests().size(), 1u);
    const Screen& handedOver = terminal.childRequests()[0].screen;
    EXPECT_EQ(rowText(handedOver, 1, 1, 24), "Teclee EXIT para volver ");
    EXPECT_EQ(rowText(handedOver, 2), std::string(80, ' '));
    EXPECT_EQ(handedOver.cell(1, 1).attribute, 0x02);
    EXPECT_EQ(handedOver.cursorScreenColumn(), 1);
    EXPECT_EQ(handedOver.cursorScreenRow(), 2);

    const Screen& after = console.screen();
    EXPECT_NE(rowText(after, 1).find(" MERLANTO v1.0   Viernes 15 de Marzo  2024"),
              std::string::npos)
        << rowText(after, 1);
    EXPECT_EQ(rowText(after, 2, 1, 11), "██  Nuevo  ");
    EXPECT_EQ(rowText(after, 3, 1, 3), "░░░");
    EXPECT_EQ(rowText(after, 14, 24, 41), "* MERLANTO  v1.0 *");
    EXPECT_NE(rowText(after, 25).find("MERLANTO  v1.0 -- TRUV  SOFTWARE"), std::string::npos);
    // Nothing waited for a key: the shell's return goes straight on to the redraw.
    EXPECT_TRUE(terminal.snapshots().empty());
}

TEST_F(CommandShell, OffersComspecThenShellThenBinShAndLeavesOutWhatIsNotFound) {
    const std::string comspecProgram = writeProgram("interpreter");
    const std::string shellProgram = writeProgram("login-shell");
    struct Case {
        std::optional<std::string> comspec;
        std::optional<std::string> shell;
        std::optional<std::string> path;
        std::vector<std::string> offered;
    };
    const std::string here = std::filesystem::current_path().string();
    const Case cases[] = {
        {comspecProgram, shellProgram, "/usr/bin:/bin", {comspecProgram, shellProgram, "/bin/sh"}},
        {std::nullopt, shellProgram, "/usr/bin:/bin", {shellProgram, "/bin/sh"}},
        {"", "", "/usr/bin:/bin", {"/bin/sh"}},
        {"/no/such/interpreter", shellProgram, "/usr/bin:/bin", {shellProgram, "/bin/sh"}},
        // A bare name is looked for in PATH, and the same program is offered once.
        {"interpreter", "/bin/sh", here, {comspecProgram, "/bin/sh"}},
        {"/bin/sh", "/bin/sh", "/usr/bin:/bin", {"/bin/sh"}},
        // Without PATH a bare name is not found: the current folder is not searched for it.
        {"interpreter", "login-shell", std::nullopt, {"/bin/sh"}},
    };
    for (const Case& c : cases) {
        test::EnvironmentSetting comspecSetting("COMSPEC", c.comspec);
        test::EnvironmentSetting shellSetting("SHELL", c.shell);
        test::EnvironmentSetting pathSetting("PATH", c.path);
        test::ScriptedTerminal fresh;
        test::FreshCounter session(fresh);
        EXPECT_EQ(test::runCommand(session.counter, runCommandShell).ending, Ending::returned);
        ASSERT_EQ(fresh.childRequests().size(), 1u);
        EXPECT_EQ(fresh.childRequests()[0].programs, c.offered)
            << c.comspec.value_or("(unset)") << " " << c.shell.value_or("(unset)");
    }
}

TEST_F(CommandShell, WhenNoneStartsItSaysSoAndWaitsForAKeyBeforeTheRedraw) {
    terminal.setChildOutcome(ChildOutcome{std::nullopt, true});
    // A click does not close the notice; an extended key does, and is taken whole: nothing of
    // it is left for the menu bar.
    terminal.click(40, 12).key(test::Key::F1).type("x");
    ASSERT_EQ(runShell().ending, Ending::returned);
    ASSERT_EQ(terminal.snapshots().size(), 1u);
    const Screen& notice = terminal.snapshots()[0];
    EXPECT_EQ(rowText(notice, 1, 1, 48), " No se puede ejecutar el interprete de comandos ");
    EXPECT_EQ(rowText(notice, 2), std::string(80, ' '));
    EXPECT_EQ(terminal.eventsLeft(), 1u);
    EXPECT_EQ(rowText(console.screen(), 14, 24, 41), "* MERLANTO  v1.0 *");
}

TEST_F(CommandShell, AStartedShellNeedsNoKeyAfterIt) {
    terminal.setChildOutcome(ChildOutcome{2, true});
    terminal.type("x");
    ASSERT_EQ(runShell().ending, Ending::returned);
    EXPECT_EQ(terminal.eventsLeft(), 1u);
    EXPECT_TRUE(terminal.snapshots().empty());
}

TEST_F(CommandShell, AHangUpWhileTheChildHadTheTerminalEndsTheProgram) {
    terminal.setChildOutcome(ChildOutcome{0, false});
    const test::RunOutcome outcome = runShell();
    EXPECT_EQ(outcome.ending, Ending::terminated);
    EXPECT_EQ(outcome.status, 128 + SIGHUP);
}

TEST(CommandShellMenu, ChosenFromTheNuevoMenuAndThenTheMenuBarAgain) {
    test::TestFolder folder;
    test::EnvironmentSetting comspec("COMSPEC", "/bin/sh");
    test::ScriptedTerminal program;
    program.choose("Nuevo", " Ms Dos Shell").alt('s');
    EXPECT_EQ(test::runWholeProgram(program).ending, Ending::scriptEnded);
    ASSERT_EQ(program.childRequests().size(), 1u);
    EXPECT_EQ(program.childRequests()[0].programs.front(), "/bin/sh");
    // After the redraw and the close step the menu bar took Alt+S and opened "Socio".
    EXPECT_EQ(rowText(program.presented(), 7, 14, 26), " Buscar socio");
}

}  // namespace
}  // namespace merlanto
