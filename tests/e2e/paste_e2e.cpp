// Pastes on real terminals. The program asks the terminal to mark pastes, so a block of pasted
// lines runs nothing: on the menu bar it is dropped with one bell, at a line question its first
// line is typed and nothing else, and a paste split across reads is one paste all the same.
// Outside the program (after its end, while it is stopped, in its shell) a paste is plain text
// again.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "console/paste_collector.h"
#include "e2e/pty_session.h"
#include "e2e/tmux_session.h"
#include "store/records.h"
#include "support/pasted_lines.h"
#include "support/record_files.h"
#include "support/shop_clerks.h"
#include "support/test_folder.h"

namespace merlanto::test {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// The first pasted line as the screen shows it, up to where the question's window wraps it.
std::string firstLineOnScreen() {
    return "1Año de la pegada xxxxxxxxxx";
}

// Nothing of a paste on the menu bar reached the menus: Socio opens on its key after it and no
// command ran.
void expectPasteDroppedOnTheMenuBar(TmuxSession& session) {
    session.keys("M-s");
    ASSERT_TRUE(session.waitFor(" Nuevo socio"));
    EXPECT_EQ(session.screen().find("Escriba"), std::string::npos) << session.screen();
    session.keys("Escape");
    ASSERT_TRUE(session.waitForMenusClosed());
}

void expectNothingWritten(const fs::path& folder) {
    EXPECT_EQ(fs::file_size(folder / "nuevas.mto"), 0u);
    EXPECT_EQ(fs::file_size(folder / "socios.mto"), 0u);
    EXPECT_FALSE(fs::exists(folder / "merlanto.log"));
}

void expectPasteDropped(TmuxSession& session, const fs::path& folder) {
    expectPasteDroppedOnTheMenuBar(session);
    session.keys("M-e");
    EXPECT_EQ(session.waitForExit(), 0);
    expectNothingWritten(folder);
}

TEST(PasteE2e, TenKilobytesOfLinesOnTheMenuBarRunNothing) {
    TestFolder folder;
    TmuxSession session(folder.path());
    ASSERT_TRUE(session.waitForMenuBar());
    session.paste(pastedLines());
    expectPasteDropped(session, folder.path());
}

TEST(PasteE2e, AtTheNameQuestionOnlyTheFirstLineIsTyped) {
    TestFolder folder;
    TmuxSession session(folder.path());
    ASSERT_TRUE(session.waitForMenuBar());
    ASSERT_TRUE(session.choose("Nuevo", " Nueva pelicula de alquiler"));
    ASSERT_TRUE(session.waitFor(" Escriba el nombre de la nueva pelicula"));
    session.paste(pastedLines());
    ASSERT_TRUE(session.waitFor(firstLineOnScreen()));
    EXPECT_EQ(session.screen().find(" Escriba el año"), std::string::npos) << "no Enter";
    session.keys("Enter");
    ASSERT_TRUE(session.waitFor(" Escriba el año de produccion"));
    EXPECT_EQ(session.screen().find("Pegada"), std::string::npos) << session.screen();
    for (const char* answer :
         {"1999", "Comedia", "95 min", "Directora", "Reparto", "4", "1", "30", "250"}) {
        session.line(answer);
    }
    ASSERT_TRUE(session.waitForMenusClosed());
    session.keys("M-e");
    EXPECT_EQ(session.waitForExit(), 0);
    const auto movies = readRecords<MovieRecord>(folder.path() / "nuevas.mto");
    ASSERT_EQ(movies.size(), 1u);
    EXPECT_EQ(movies[0].title.view(), firstPastedLineAsTyped());
    EXPECT_EQ(movies[0].year, 1999);
    EXPECT_EQ(movies[0].price, 250);
}

// As over a slow line: the paste comes in pieces a few milliseconds apart, its end marker cut in
// two.
TEST(PasteE2e, APasteSplitAcrossReadsIsOnePaste) {
    TestFolder folder;
    PtySession session(folder.path());
    ASSERT_TRUE(session.waitForOutput("MERLANTO"));
    session.readFor(milliseconds(300));
    const std::size_t before = session.output().size();
    const std::string bytes = std::string(kPasteStart) + pastedLines() + "\033[20";
    for (std::size_t from = 0; from < bytes.size(); from += 1500) {
        session.send(std::string_view(bytes).substr(from, 1500));
        session.readFor(milliseconds(5));
    }
    session.send("1~");
    session.send("\033s");
    ASSERT_TRUE(session.waitForOutput("Nuevo socio"));
    const std::string after = session.output().substr(before);
    EXPECT_EQ(std::count(after.begin(), after.end(), '\a'), 1) << "one bell for the paste";
    session.send("\033");
    session.readFor(milliseconds(100));
    session.send("\033e");
    EXPECT_EQ(session.waitForExit(), 0);
    EXPECT_EQ(fs::file_size(folder.path() / "nuevas.mto"), 0u);
    EXPECT_FALSE(fs::exists(folder.path() / "merlanto.log"));
}

// A terminal that sends a paste's start and never its end, while the shop keeper goes on typing a
// key every quarter of a second: from a second after the start on the keys are typing again, and
// the Enter typed then answers the question.
TEST(PasteE2e, APasteWithoutItsEndLeavesTheTypingASecondAfterItsStart) {
    TestFolder folder;
    PtySession session(folder.path());
    ASSERT_TRUE(session.waitForOutput("MERLANTO"));
    ASSERT_TRUE(session.choose("Socio", " Nuevo socio"));
    ASSERT_TRUE(session.waitForOutput(" Escriba el nombre completo del nuevo socio"));
    const auto started = std::chrono::steady_clock::now();
    session.send(std::string(kPasteStart) + "Eva");
    while (std::chrono::steady_clock::now() - started < milliseconds(1500)) {
        session.readFor(milliseconds(250));
        session.send("x");
    }
    session.send("\r");
    EXPECT_TRUE(session.waitForOutput(" Escriba su D.N.I.", std::chrono::seconds(5)))
        << "the Enter was taken into the paste";
    session.send("\x03");
    EXPECT_EQ(session.waitForExit(), 255);
    EXPECT_EQ(fs::file_size(folder.path() / "socios.mto"), 0u);
}

// Marking pastes is asked of a terminal whose description has it, and of no other: there a
// paste comes as typed keys, as it always did.
TEST(PasteE2e, OnlyATerminalThatMarksPastesIsAskedTo) {
    for (const char* term : {"xterm-256color", "screen"}) {
        SCOPED_TRACE(term);
        TestFolder folder;
        PtyOptions options;
        options.term = term;
        PtySession session(folder.path(), options);
        ASSERT_TRUE(session.waitForOutput("MERLANTO"));
        session.readFor(milliseconds(300));
        const bool marks = std::string_view(term) == "xterm-256color";
        EXPECT_EQ(session.output().find("\033[?2004h") != std::string::npos, marks);
        session.send("\033e");
        EXPECT_EQ(session.waitForExit(), 0);
        const std::size_t on = session.output().rfind("\033[?2004h");
        const std::size_t off = session.output().rfind("\033[?2004l");
        if (marks) {
            EXPECT_TRUE(off != std::string::npos && off > on) << "marking left on at the end";
        } else {
            EXPECT_EQ(off, std::string::npos);
        }
    }
}

// Pastes into a `cat > file` that announced itself with `ready`, ends it, and gives what it read:
// the pasted text alone, when the terminal does not mark pastes any more.
std::string pastedIntoCat(TmuxSession& session, const fs::path& file, const std::string& ready) {
    if (!session.waitFor(ready)) return {};
    session.paste("abc\n");
    session.keys("C-d");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (textOf(file).empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(milliseconds(20));
    return textOf(file);
}

TEST(PasteE2e, AfterTheEndAPasteIsPlainText) {
    TestFolder folder;
    SessionOptions options;
    options.program =
        programScript(folder.path(), "\"$PROGRAM\"\necho CAT-READY\ncat > after.txt\n").string();
    TmuxSession session(folder.path(), options);
    ASSERT_TRUE(session.waitForMenuBar());
    session.paste(pastedLines());
    expectPasteDroppedOnTheMenuBar(session);
    session.keys("M-e");
    EXPECT_EQ(pastedIntoCat(session, folder.path() / "after.txt", "CAT-READY"), "abc\n");
    EXPECT_EQ(session.waitForExit(), 0);
    expectNothingWritten(folder.path());
}

TEST(PasteE2e, WhileStoppedAPasteIsPlainTextAndAfterItMarkedAgain) {
    TestFolder folder;
    SessionOptions options;
    options.program = programScript(folder.path(),
                                    "set -m\n\"$PROGRAM\"\necho CAT-READY\ncat > stopped.txt\nfg\n")
                          .string();
    TmuxSession session(folder.path(), options);
    ASSERT_TRUE(session.waitForMenuBar());
    const std::string program = runCommand("pgrep -P " + std::to_string(session.programPid()));
    ASSERT_FALSE(program.empty());
    ASSERT_EQ(kill(std::stoi(program), SIGTSTP), 0);
    EXPECT_EQ(pastedIntoCat(session, folder.path() / "stopped.txt", "CAT-READY"), "abc\n");
    ASSERT_TRUE(session.waitFor("* MERLANTO  v1.0 *"));
    session.paste(pastedLines());
    expectPasteDropped(session, folder.path());
}

TEST(PasteE2e, InTheShellAPasteIsPlainTextAndAfterItMarkedAgain) {
    TestFolder folder;
    SessionOptions options;
    options.environment = {"COMSPEC=/bin/sh", "PS1=tienda$ "};
    TmuxSession session(folder.path(), options);
    ASSERT_TRUE(session.waitForMenuBar());
    ASSERT_TRUE(session.choose("Nuevo", " Ms Dos Shell"));
    ASSERT_TRUE(session.waitForRow(2, "tienda$"));
    session.line("echo CAT-$((1 + 1))-READY; cat > shell.txt");
    EXPECT_EQ(pastedIntoCat(session, folder.path() / "shell.txt", "CAT-2-READY"), "abc\n");
    session.line("exit");
    ASSERT_TRUE(session.waitFor("* MERLANTO  v1.0 *"));
    session.paste(pastedLines());
    expectPasteDropped(session, folder.path());
}

}  // namespace
}  // namespace merlanto::test
