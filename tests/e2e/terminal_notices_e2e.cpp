// What the program tells the shop keeper about the terminal itself: a window too small for the
// screen says what is missing and the way out, and a terminal type it cannot draw on is named
// with the variable to set, whether or not there is a terminal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/cli_run.h"
#include "e2e/tmux_session.h"
#include "support/test_folder.h"

namespace merlanto::test {
namespace {

TEST(TerminalNotices, ASmallWindowSaysTheWayOutAndCtrlCTakesIt) {
    TestFolder folder;
    TmuxSession session(folder.path());
    ASSERT_TRUE(session.waitForMenuBar());
    session.resize(60, 20);
    EXPECT_TRUE(session.waitFor("80 columnas y 25 filas."));
    EXPECT_TRUE(session.waitFor(" Amplie la ventana o pulse Ctrl+C para salir"));
    session.keys("C-c");
    EXPECT_EQ(session.waitForExit(), 255);
    EXPECT_EQ(session.paneFormat("#{alternate_on}"), "0");
}

TEST(TerminalNotices, ANarrowWindowGetsTheWholeWayOut) {
    TestFolder folder;
    TmuxSession session(folder.path());
    ASSERT_TRUE(session.waitForMenuBar());
    session.resize(30, 20);
    EXPECT_TRUE(session.waitFor(" Amplie la ventana o pulse"));
    EXPECT_TRUE(session.waitFor("Ctrl+C para salir"));
    session.resize(80, 25);
    EXPECT_TRUE(session.waitFor("* MERLANTO  v1.0 *"));
}

struct TypeCase {
    const char* name;
    std::vector<std::string> environment;
    const char* says;
};

void PrintTo(const TypeCase& c, std::ostream* out) {
    *out << c.name;
}

class TerminalType : public ::testing::TestWithParam<TypeCase> {};

// Without a terminal as well: the type is what is wrong first, and what the message says.
TEST_P(TerminalType, ThatCannotBeDrawnOnIsNamedWithWhatToSet) {
    const TypeCase& c = GetParam();
    TestFolder folder;
    const CliRun run = runMerlanto(folder.path(), {}, c.environment);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("TERM=xterm-256color"), std::string::npos) << run.err;
    EXPECT_TRUE(filesIn(folder.path()).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Each, TerminalType,
    ::testing::Values(
        TypeCase{"Dumb",
                 {"TERM=dumb"},
                 "el terminal \"dumb\" no puede situar el cursor (variable TERM)"},
        TypeCase{"Unknown", {"TERM=nosuch"}, "no se conoce el terminal \"nosuch\" (variable TERM)"},
        TypeCase{"Unset", {"TERM"}, "falta la variable TERM"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(TerminalNotices, AKnownTypeWithoutATerminalSaysWhatIsNotOne) {
    TestFolder folder;
    const CliRun run = runMerlanto(folder.path(), {}, {"TERM=xterm-256color"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "merlanto: hace falta un terminal: la entrada no es un terminal\n");
    EXPECT_TRUE(filesIn(folder.path()).empty());
}

}  // namespace
}  // namespace merlanto::test
