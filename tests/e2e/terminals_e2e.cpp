// The program on the terminals shop keepers have: xterm with 256, 16 or 8 colours, tmux and
// screen, the Linux console, and a locale without UTF-8. Each draws the frame and the menus,
// takes the menu keys and mouse presses, and leaves with status 0.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "e2e/tmux_session.h"
#include "support/screen_text.h"
#include "support/test_folder.h"

namespace merlanto::test {
namespace {

struct TerminalCase {
    const char* term;
    bool sgrMouse;  // reports in the SGR form, else the X10 form
};

// Shown in the test's name and in ctest's list.
void PrintTo(const TerminalCase& c, std::ostream* out) {
    *out << c.term << (c.sgrMouse ? " with SGR mouse reports" : " with X10 mouse reports");
}

class Terminals : public ::testing::TestWithParam<TerminalCase> {};

// A left press and release at a screen cell (from 1) in the X10 form: bytes 32 + button, then
// 33 + column and 33 + row counted from 0.
std::vector<int> x10Click(int column, int row) {
    return {0x1b, '[', 'M', 32, 32 + column, 32 + row, 0x1b, '[', 'M', 35, 32 + column, 32 + row};
}

TEST_P(Terminals, FrameMenusKeysAndMouse) {
    const TerminalCase c = GetParam();
    TestFolder folder;
    SessionOptions options;
    options.term = c.term;
    TmuxSession session(folder.path(), options);
    ASSERT_TRUE(session.waitForMenuBar());
    EXPECT_EQ(session.row(2),
              "██  Nuevo  ██████  Socio  ████████  Listar  ███  Cambios  █████████  Ayuda  ████");

    session.keys("M-c");
    ASSERT_TRUE(session.waitFor(" Alquilar pelicula"));
    EXPECT_NE(session.row(3).find("░╔════"), std::string::npos) << session.row(3);
    session.keys("Escape");
    ASSERT_TRUE(session.waitForRow(5, shadedRow()));

    if (c.sgrMouse) {
        session.click(71, 2);
    } else {
        session.hex(x10Click(71, 2));
    }
    ASSERT_TRUE(session.waitFor(" Sobre...")) << c.term;
    session.keys("Escape");
    ASSERT_TRUE(session.waitForRow(5, "░░░░░░░░░░"));
    session.keys("M-e");
    EXPECT_EQ(session.waitForExit(), 0);
    EXPECT_EQ(session.paneFormat("#{alternate_on}"), "0");
}

INSTANTIATE_TEST_SUITE_P(
    Each, Terminals,
    ::testing::Values(TerminalCase{"xterm-256color", true}, TerminalCase{"xterm-16color", true},
                      TerminalCase{"xterm", true}, TerminalCase{"tmux-256color", false},
                      TerminalCase{"screen", false}, TerminalCase{"linux", true}),
    [](const auto& testCase) {
        std::string name = testCase.param.term;
        for (char& ch : name) {
            if (ch == '-') ch = '_';
        }
        return name;
    });

TEST(Terminals, EightColoursShowBrightColoursAsBold) {
    TestFolder folder;
    SessionOptions options;
    options.term = "xterm";
    TmuxSession session(folder.path(), options);
    ASSERT_TRUE(session.waitForMenuBar());
    const std::string coloured = session.screen(true);
    // White header, then the light green date: bold light grey, then bold green.
    EXPECT_NE(coloured.find("\033[1m\033[37m MERLANTO v1.0   \033[32m"), std::string::npos)
        << coloured;
}

TEST(Terminals, WithoutUtf8TypedLatin1LettersReachTheRecordsAsCodePage437) {
    TestFolder folder;
    SessionOptions options;
    options.lang = "C";
    TmuxSession session(folder.path(), options);
    ASSERT_TRUE(session.waitForMenuBar());
    ASSERT_TRUE(session.choose("Socio", " Nuevo socio"));
    ASSERT_TRUE(session.waitFor("Escriba el nombre completo del nuevo socio"));
    session.hex({'M', 'u', 0xF1, 'o', 'z', 0x0D});  // "Muñoz" as a Latin-1 terminal sends it
    ASSERT_TRUE(session.waitFor("Escriba su D.N.I."));
    session.line("123");
    ASSERT_TRUE(session.waitFor("Escriba su direccion"));
    session.hex({'J', 'a', 0xE9, 'n', 0x0D});  // "Jaén"
    ASSERT_TRUE(session.waitFor("Escriba su numero de telefono"));
    session.line("555");
    ASSERT_TRUE(session.waitFor("Escriba el codigo de socio"));
    session.line("9");
    // Back on the menu bar: the shade is the line-drawing set's checker board here.
    ASSERT_TRUE(session.waitForRow(5, std::string(80, 'a')));
    session.keys("M-e");
    ASSERT_EQ(session.waitForExit(), 0);
    const auto members = readFileBytes(folder.path() / "socios.mto");
    ASSERT_EQ(members.size(), 214u);
    EXPECT_EQ(std::string(members.begin(), members.begin() + 6), "\x05Mu\xA4oz");
    EXPECT_EQ(std::string(members.begin() + 105, members.begin() + 110), "\x04Ja\x82n");
}

TEST(Terminals, WithoutUtf8TheLineDrawingSetAndPlainLettersStandIn) {
    TestFolder folder;
    SessionOptions options;
    options.lang = "C";
    TmuxSession session(folder.path(), options);
    ASSERT_TRUE(session.waitFor("MERLANTO  v1.0 -- TRUV  SOFTWARE"));
    session.keys("M-l");
    ASSERT_TRUE(session.waitFor("Listar por ano"));
    session.keys("Escape");
    session.keys("M-e");
    EXPECT_EQ(session.waitForExit(), 0);
}

}  // namespace
}  // namespace merlanto::test
