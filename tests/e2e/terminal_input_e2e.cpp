// The terminal's input side on the real program: sequences split on their way, accents from a
// UTF-8 terminal whatever the locale, a window that was too small, crash signals, a terminal that
// goes away, the user's "meta sends escape" and terminals the screen cannot be drawn on.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/file_waits.h"
#include "e2e/pty_session.h"
#include "e2e/tmux_session.h"
#include "support/screen_text.h"
#include "support/test_folder.h"

namespace merlanto::test {
namespace {

using std::chrono::milliseconds;

std::vector<int> byteValues(const std::string& text) {
    std::vector<int> bytes;
    for (const char c : text)
        bytes.push_back(static_cast<unsigned char>(c));
    return bytes;
}

void pauseFor(int ms) {
    std::this_thread::sleep_for(milliseconds(ms));
}

// Waits until the members file holds one record, then returns its name field (length byte and
// letters).
std::string firstMemberName(const std::filesystem::path& folder) {
    const auto file = folder / "socios.mto";
    if (!fileLengthBecomes(file, 214)) return "no record";
    const std::vector<std::uint8_t> bytes = readFileBytes(file);
    return std::string(bytes.begin(), bytes.begin() + 1 + bytes[0]);
}

// " Nuevo socio" up to its first question, the member's name.
bool startNewMember(TmuxSession& session) {
    if (!session.choose("Socio", " Nuevo socio")) return false;
    return session.waitFor(" Escriba el nombre completo del nuevo socio");
}

// The questions after the name, answered; back on the menu bar, whose row 5 shows `closedRow`.
void finishNewMember(TmuxSession& session, const std::string& closedRow = shadedRow()) {
    ASSERT_TRUE(session.waitFor(" Escriba su D.N.I."));
    session.line("123");
    ASSERT_TRUE(session.waitFor(" Escriba su direccion"));
    session.line("Calle");
    ASSERT_TRUE(session.waitFor(" Escriba su numero de telefono"));
    session.line("555");
    ASSERT_TRUE(session.waitFor(" Escriba el codigo de socio"));
    session.line("9");
    ASSERT_TRUE(session.waitForRow(5, closedRow));
}

TEST(TerminalInput, SequencesSplitOnTheirWayAreNeverTypedIntoAnAnswer) {
    TestFolder folder;
    TmuxSession session(folder.path());
    ASSERT_TRUE(session.waitForMenuBar());
    ASSERT_TRUE(startNewMember(session));
    // A mouse press in two pieces 5 ms apart, as a busy line delivers it, and its release.
    session.hex(byteValues("\033[<0;40;1"));
    pauseFor(5);
    session.hex(byteValues("0M"));
    session.hex(byteValues("\033[<0;40;10m"));
    // A cursor key whose last letter comes 30 ms after its introducer.
    session.hex(byteValues("\033["));
    pauseFor(30);
    session.hex(byteValues("A"));
    // An xterm's answer about one of its modes, arriving late.
    session.hex(byteValues("\033[?1036;2$y"));
    session.line("Ana");
    finishNewMember(session);
    session.keys("M-e");
    EXPECT_EQ(session.waitForExit(), 0);
    EXPECT_EQ(firstMemberName(folder.path()),
              "\x03"
              "Ana");
}

TEST(TerminalInput, AccentsFromAUtf8TerminalAreReadAsUtf8WithoutAUtf8Locale) {
    TestFolder folder;
    SessionOptions options;
    options.lang = "C";
    TmuxSession session(folder.path(), options);
    ASSERT_TRUE(session.waitForMenuBar());
    ASSERT_TRUE(startNewMember(session));
    session.hex(byteValues("Ñoño año é\r"));  // as a UTF-8 terminal sends them
    // Without UTF-8 the shade is the line-drawing set's checker board.
    finishNewMember(session, std::string(80, 'a'));
    session.keys("M-e");
    EXPECT_EQ(session.waitForExit(), 0);
    EXPECT_EQ(firstMemberName(folder.path()), "\x0A\xA5o\xA4o a\xA4o \x82");
}

TEST(TerminalInput, KeysAndClicksWhileTheWindowIsTooSmallAreNotActedOn) {
    TestFolder folder;
    TmuxSession session(folder.path());
    ASSERT_TRUE(session.waitForMenuBar());
    session.resize(60, 20);
    ASSERT_TRUE(session.waitFor("80 columnas y 25 filas"));
    const std::uint64_t before = session.bytesRead();
    session.click(6, 2);  // on "Nuevo"
    session.keys("M-n");
    // Read while the window is small: the press and the release (9 bytes each), Esc and n.
    ASSERT_TRUE(session.waitForBytesRead(before + 9 + 9 + 2));
    session.resize(80, 25);
    EXPECT_TRUE(session.waitForRow(2, "Cambios"));
    ASSERT_TRUE(session.waitUntilIdle());
    EXPECT_EQ(session.screen().find(" Nueva pelicula de alquiler"), std::string::npos)
        << session.screen();
    EXPECT_EQ(session.row(5), shadedRow());
}

TEST(TerminalInput, AQuestionIsShownAgainAtOnceWhenTheWindowGrowsBack) {
    TestFolder folder;
    TmuxSession session(folder.path());
    ASSERT_TRUE(session.waitForMenuBar());
    ASSERT_TRUE(startNewMember(session));
    session.resize(60, 20);
    ASSERT_TRUE(session.waitFor("80 columnas y 25 filas"));
    const std::uint64_t before = session.bytesRead();
    session.line("XYZ");  // typed while the notice is up: not the answer
    ASSERT_TRUE(session.waitForBytesRead(before + 4));
    session.resize(80, 25);
    EXPECT_TRUE(session.waitFor(" Escriba el nombre completo del nuevo socio"));
    EXPECT_EQ(session.screen().find("XYZ"), std::string::npos) << session.screen();
    session.line("Ana");
    finishNewMember(session);
    session.keys("M-e");
    EXPECT_EQ(session.waitForExit(), 0);
    EXPECT_EQ(firstMemberName(folder.path()),
              "\x03"
              "Ana");
}

class CrashSignal : public ::testing::TestWithParam<int> {};

TEST_P(CrashSignal, RestoresTheTerminalAndEndsAsTheSignalDoes) {
    const int signal = GetParam();
    TestFolder folder;
    // The program in a small script that looks at the terminal's modes once it has ended.
    SessionOptions options;
    options.program =
        programScript(folder.path(), "\"$PROGRAM\"\nstatus=$?\nstty -a > stty.txt\nexit $status\n")
            .string();
    TmuxSession session(folder.path(), options);
    ASSERT_TRUE(session.waitForMenuBar());
    ASSERT_EQ(session.paneFormat("#{alternate_on}"), "1");
    const int scriptPid = session.programPid();
    ASSERT_GT(scriptPid, 0);
    const std::string program = runCommand("pgrep -P " + std::to_string(scriptPid));
    ASSERT_FALSE(program.empty());
    ASSERT_EQ(kill(std::stoi(program), signal), 0);

    EXPECT_EQ(session.waitForExit(), 128 + signal);
    EXPECT_EQ(session.paneFormat("#{alternate_on}"), "0");
    EXPECT_EQ(session.paneFormat("#{mouse_any_flag}#{mouse_button_flag}#{mouse_sgr_flag}"), "000");
    EXPECT_EQ(session.paneFormat("#{cursor_flag}#{keypad_cursor_flag}"), "10");
    std::ifstream modes(folder.path() / "stty.txt");
    const std::string stty((std::istreambuf_iterator<char>(modes)),
                           std::istreambuf_iterator<char>());
    EXPECT_NE(stty.find(" icanon"), std::string::npos) << stty;
    EXPECT_NE(stty.find(" echo "), std::string::npos) << stty;
}

INSTANTIATE_TEST_SUITE_P(Each, CrashSignal, ::testing::Values(SIGSEGV, SIGABRT, SIGBUS),
                         [](const auto& testCase) {
                             return std::string(sigabbrev_np(testCase.param));
                         });

TEST(TerminalInput, ATerminalThatGoesAwayWithoutAHangUpEndsTheProgramAsAHangUp) {
    TestFolder folder;
    PtyOptions options;
    options.controllingTerminal = false;  // so closing it sends no hang-up signal
    PtySession session(folder.path(), options);
    ASSERT_TRUE(session.waitForOutput("MERLANTO"));
    ASSERT_TRUE(session.readUntilIdle());
    // Halfway through a new member's name.
    ASSERT_TRUE(session.choose("Socio", " Nuevo socio"));
    ASSERT_TRUE(session.waitForOutput("Escriba el nombre completo"));
    const std::uint64_t before = session.bytesRead();
    session.send("Ana");
    ASSERT_TRUE(session.readUntilBytesRead(before + 3));
    session.closeTerminal();
    EXPECT_EQ(session.waitForExit(std::chrono::seconds(5)), 128 + SIGHUP);
    EXPECT_EQ(std::filesystem::file_size(folder.path() / "socios.mto"), 0u);
}

// The last "meta sends escape" setting in `output`, before `end`: 'h' set, 'l' reset, '?' none.
char lastMetaMode(const std::string& output, std::size_t end = std::string::npos) {
    const std::string on = "\033[?1036h";
    const std::string off = "\033[?1036l";
    const std::string upTo = output.substr(0, end);
    const std::size_t lastOn = upTo.rfind(on);
    const std::size_t lastOff = upTo.rfind(off);
    if (lastOn == std::string::npos && lastOff == std::string::npos) return '?';
    if (lastOff == std::string::npos) return 'h';
    if (lastOn == std::string::npos) return 'l';
    return lastOn > lastOff ? 'h' : 'l';
}

struct MetaCase {
    const char* name;
    std::string answer;  // the terminal's answer to the program's question
    char userSetting;    // what the program must leave
};

void PrintTo(const MetaCase& c, std::ostream* out) {
    *out << c.name;
}

class MetaSendsEscape : public ::testing::TestWithParam<MetaCase> {};

TEST_P(MetaSendsEscape, IsLeftAsTheUserHadItAroundTheShellAndAtTheEnd) {
    const MetaCase& c = GetParam();
    TestFolder folder;
    const auto child = folder.path() / "child.sh";
    writeExecutable(child, "#!/bin/sh\nprintf 'THE-CHILD-RAN\\n'\n");
    PtyOptions options;
    options.metaModeAnswer = c.answer;
    options.environment = {"COMSPEC=" + child.string()};
    PtySession session(folder.path(), options);
    ASSERT_TRUE(session.waitForOutput("MERLANTO"));
    ASSERT_TRUE(session.readUntilIdle());
    EXPECT_EQ(lastMetaMode(session.output()), 'h') << "the program runs with it set";
    ASSERT_TRUE(session.choose("Nuevo", " Ms Dos Shell"));
    ASSERT_TRUE(session.waitForOutput("THE-CHILD-RAN"));
    const std::size_t childRan = session.output().find("THE-CHILD-RAN");
    EXPECT_EQ(lastMetaMode(session.output(), childRan), c.userSetting) << "while the child runs";
    ASSERT_TRUE(session.readUntilIdle());
    EXPECT_EQ(lastMetaMode(session.output()), 'h') << "back in the program";
    session.send("\033e");
    EXPECT_EQ(session.waitForExit(), 0);
    EXPECT_EQ(lastMetaMode(session.output()), c.userSetting) << "after the program";
}

INSTANTIATE_TEST_SUITE_P(Each, MetaSendsEscape,
                         ::testing::Values(MetaCase{"UserHadItSet", "\033[?1036;1$y", 'h'},
                                           MetaCase{"UserHadItReset", "\033[?1036;2$y", 'l'},
                                           MetaCase{"TerminalDidNotSay", "", 'l'}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(TerminalInput, ATerminalThatCannotPlaceTheCursorIsRefusedAtStart) {
    TestFolder folder;
    SessionOptions options;
    options.term = "dumb";
    TmuxSession session(folder.path(), options);
    EXPECT_EQ(session.waitForExit(), 1);
    EXPECT_TRUE(session.waitFor("merlanto: el terminal \"dumb\" no puede situar el cursor"));
}

}  // namespace
}  // namespace merlanto::test
