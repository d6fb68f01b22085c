// Every signal on the real program: each one whose default would end the process puts the
// terminal back first and ends with its status, the first of two deciding; a crash puts it back
// even without stack to spare; a stop from outside gives the terminal back to the shell and a
// continue takes it again with the whole screen; a write beyond the file-size limit is a file
// error, not the end of the process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "e2e/file_waits.h"
#include "e2e/process_watch.h"
#include "e2e/pty_session.h"
#include "e2e/tmux_session.h"
#include "support/shop_clerks.h"
#include "support/test_folder.h"

namespace merlanto::test {
namespace {

using std::chrono::milliseconds;

std::string signalName(int signal) {
    if (signal == SIGRTMIN) return "RTMIN";
    if (signal == SIGRTMAX) return "RTMAX";
    const char* name = sigabbrev_np(signal);
    return name == nullptr ? std::to_string(signal) : name;
}

// The program, then the terminal's modes as it left them, in stty.txt.
const std::string kThenModes = "\"$PROGRAM\"\nstatus=$?\nstty -a > stty.txt\nexit $status\n";

// True once the file exists; false if it does not within ten seconds.
bool fileAppears(const std::filesystem::path& file) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!std::filesystem::exists(file)) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(milliseconds(20));
    }
    return true;
}

// The program run by a script: the script's child.
int programUnder(TmuxSession& session) {
    const int scriptPid = session.programPid();
    if (scriptPid <= 0) return 0;
    const std::string program = runCommand("pgrep -P " + std::to_string(scriptPid));
    return program.empty() ? 0 : std::stoi(program);
}

// The pane as it is outside the program: normal screen, no mouse reports, the cursor shown.
void expectPaneRestored(TmuxSession& session) {
    EXPECT_EQ(session.paneFormat("#{alternate_on}"), "0");
    EXPECT_EQ(session.paneFormat("#{mouse_any_flag}#{mouse_button_flag}#{mouse_sgr_flag}"), "000");
    EXPECT_EQ(session.paneFormat("#{cursor_flag}#{keypad_cursor_flag}"), "10");
}

// The line discipline as a shell wants it: lines edited by the terminal, typing echoed, Ctrl+C
// a signal.
void expectCookedModes(const std::string& stty) {
    std::istringstream words(stty);
    std::set<std::string> settings;
    for (std::string word; words >> word;)
        settings.insert(word);
    for (const char* mode : {"icanon", "echo", "isig", "icrnl"})
        EXPECT_EQ(settings.count(mode), 1u) << mode << " in:\n" << stty;
}

struct EndCase {
    int signal;
};

void PrintTo(const EndCase& c, std::ostream* out) {
    *out << signalName(c.signal);
}

class EndingSignal : public ::testing::TestWithParam<EndCase> {};

TEST_P(EndingSignal, PutsTheTerminalBackAndEndsWithItsStatus) {
    const int signal = GetParam().signal;
    TestFolder folder;
    SessionOptions options;
    options.program = programScript(folder.path(), kThenModes).string();
    TmuxSession session(folder.path(), options);
    ASSERT_TRUE(session.waitForMenuBar());
    ASSERT_EQ(session.paneFormat("#{alternate_on}"), "1");
    const int program = programUnder(session);
    ASSERT_GT(program, 0);
    ASSERT_EQ(kill(program, signal), 0);
    EXPECT_EQ(session.waitForExit(), 128 + signal);
    expectPaneRestored(session);
    expectCookedModes(textOf(folder.path() / "stty.txt"));
}

// Every signal whose default ends the process without a fault, and the faults' signals: those
// end the process as the signal does, which a shell reports the same way.
INSTANTIATE_TEST_SUITE_P(Each, EndingSignal,
                         ::testing::Values(EndCase{SIGUSR1}, EndCase{SIGUSR2}, EndCase{SIGALRM},
                                           EndCase{SIGPIPE}, EndCase{SIGXCPU}, EndCase{SIGVTALRM},
                                           EndCase{SIGPROF}, EndCase{SIGIO}, EndCase{SIGPWR},
                                           EndCase{SIGSTKFLT}, EndCase{SIGQUIT}, EndCase{SIGRTMIN},
                                           EndCase{SIGRTMAX}, EndCase{SIGTRAP}, EndCase{SIGSYS},
                                           EndCase{SIGFPE}, EndCase{SIGILL}),
                         [](const auto& testCase) { return signalName(testCase.param.signal); });

TEST(Signals, AStackOverflowStillPutsTheTerminalBack) {
    TestFolder folder;
    SessionOptions options;
    options.program = programScript(folder.path(), kThenModes).string();
    options.environment = {std::string("LD_PRELOAD=") + MERLANTO_STACK_OVERFLOW_SHIM,
                           "ASAN_OPTIONS=verify_asan_link_order=0"};
    TmuxSession session(folder.path(), options);
    ASSERT_TRUE(session.waitForMenuBar());
    session.keys("C-]");  // the shim's key: the program runs out of stack
    EXPECT_EQ(session.waitForExit(), 128 + SIGSEGV);
    expectPaneRestored(session);
    expectCookedModes(textOf(folder.path() / "stty.txt"));
}

// The first request to end decides the status, however many follow before the program ends. A
// child program holds the program meanwhile, so both signals arrive before it can act.
TEST(Signals, TheFirstOfTwoEndingSignalsDecidesTheStatus) {
    TestFolder folder;
    const auto child = folder.path() / "child.sh";
    writeExecutable(
        child, "#!/bin/sh\ntouch child.started\nwhile [ ! -e child.go ]; do sleep 0.02; done\n");
    SessionOptions options;
    options.environment = {"COMSPEC=" + child.string()};
    TmuxSession session(folder.path(), options);
    ASSERT_TRUE(session.waitForMenuBar());
    ASSERT_TRUE(session.choose("Nuevo", " Ms Dos Shell"));
    ASSERT_TRUE(fileAppears(folder.path() / "child.started"));
    const int program = session.programPid();
    ASSERT_GT(program, 0);
    // Each signal taken by its handler before the next is sent, so they come in this order.
    ASSERT_EQ(kill(program, SIGTERM), 0);
    ASSERT_TRUE(waitUntilTaken(program, SIGTERM));
    ASSERT_EQ(kill(program, SIGHUP), 0);
    ASSERT_TRUE(waitUntilTaken(program, SIGHUP));
    std::ofstream(folder.path() / "child.go").close();
    EXPECT_EQ(session.waitForExit(), 128 + SIGTERM);
    expectPaneRestored(session);
}

// A shell with job control around the program, as at a shop keeper's prompt: the program
// stopped, the script looks at the terminal and waits for stopped.go, then brings the program
// back with fg.
const std::string kStopAndGoOn =
    "set -m\n\"$PROGRAM\"\necho \"stopped with $?\" > stopped.txt\nstty -a > stty-stopped.txt\n"
    "echo THE-PROGRAM-STOPPED\nwhile [ ! -e stopped.go ]; do sleep 0.02; done\nfg\n"
    "status=$?\nstty -a > stty.txt\nexit $status\n";

TEST(Signals, AStopFromOutsideGivesTheTerminalBackAndAContinueTakesItAgain) {
    TestFolder folder;
    SessionOptions options;
    options.program = programScript(folder.path(), kStopAndGoOn).string();
    TmuxSession session(folder.path(), options);
    ASSERT_TRUE(session.waitForMenuBar());
    ASSERT_TRUE(session.choose("Socio", " Nuevo socio"));
    ASSERT_TRUE(session.waitFor(" Escriba el nombre completo del nuevo socio"));
    session.text("Ana");
    ASSERT_TRUE(session.waitFor("Ana"));
    const int program = programUnder(session);
    ASSERT_GT(program, 0);
    ASSERT_EQ(kill(program, SIGTSTP), 0);

    ASSERT_TRUE(fileAppears(folder.path() / "stty-stopped.txt"));
    EXPECT_EQ(textOf(folder.path() / "stopped.txt"),
              "stopped with " + std::to_string(128 + SIGTSTP) + "\n");
    expectPaneRestored(session);
    expectCookedModes(textOf(folder.path() / "stty-stopped.txt"));

    std::ofstream(folder.path() / "stopped.go").close();
    // Back in the program's modes, with the whole screen and the answer begun.
    EXPECT_TRUE(session.waitFor("MERLANTO  v1.0 -- TRUV  SOFTWARE"));
    EXPECT_TRUE(session.waitFor(" Escriba el nombre completo del nuevo socio"));
    EXPECT_EQ(session.paneFormat("#{alternate_on}"), "1");
    EXPECT_EQ(session.paneFormat("#{mouse_button_flag}#{mouse_sgr_flag}"), "11");
    session.line("lia");
    EXPECT_TRUE(session.waitFor(" Escriba su D.N.I."));
    session.keys("C-c");
    EXPECT_EQ(session.waitForExit(), 255);
    expectPaneRestored(session);
    expectCookedModes(textOf(folder.path() / "stty.txt"));
}

// The last setting of a private mode in `output` before `end`: 'h' set, 'l' reset, '?' none.
char lastSetting(const std::string& output, int mode, std::size_t end = std::string::npos) {
    const std::string on = "\033[?" + std::to_string(mode) + "h";
    const std::string off = "\033[?" + std::to_string(mode) + "l";
    const std::string upTo = output.substr(0, end);
    const std::size_t lastOn = upTo.rfind(on);
    const std::size_t lastOff = upTo.rfind(off);
    if (lastOn == std::string::npos && lastOff == std::string::npos) return '?';
    if (lastOff == std::string::npos) return 'h';
    if (lastOn == std::string::npos) return 'l';
    return lastOn > lastOff ? 'h' : 'l';
}

// What tmux cannot show: "meta sends escape" and the modes in the order they were sent.
TEST(Signals, AStopLeavesMetaSendsEscapeAsTheUserHadItAndAContinueSetsItAgain) {
    TestFolder folder;
    PtyOptions options;
    options.program = programScript(folder.path(), kStopAndGoOn).string();
    options.metaModeAnswer = "\033[?1036;2$y";  // the user has it reset
    PtySession session(folder.path(), options);
    ASSERT_TRUE(session.waitForOutput("MERLANTO"));
    session.readFor(milliseconds(300));
    ASSERT_EQ(lastSetting(session.output(), 1036), 'h');
    const std::string program = runCommand("pgrep -P " + std::to_string(session.pid()));
    ASSERT_FALSE(program.empty());
    ASSERT_EQ(kill(std::stoi(program), SIGTSTP), 0);

    ASSERT_TRUE(session.waitForOutput("THE-PROGRAM-STOPPED"));
    const std::size_t stopped = session.output().find("THE-PROGRAM-STOPPED");
    EXPECT_EQ(lastSetting(session.output(), 1036, stopped), 'l');
    EXPECT_EQ(lastSetting(session.output(), 1002, stopped), 'l');
    EXPECT_EQ(lastSetting(session.output(), 1006, stopped), 'l');
    EXPECT_EQ(lastSetting(session.output(), 1049, stopped), 'l');

    std::ofstream(folder.path() / "stopped.go").close();
    ASSERT_TRUE(session.waitForOutput("MERLANTO v1.0"));
    session.readFor(milliseconds(300));
    const std::string after = session.output().substr(stopped);
    EXPECT_EQ(lastSetting(after, 1036), 'h');
    EXPECT_EQ(lastSetting(after, 1002), 'h');
    EXPECT_EQ(lastSetting(after, 1049), 'h');
    EXPECT_NE(after.find("MERLANTO  v1.0 -- TRUV  SOFTWARE"), std::string::npos)
        << "the whole screen painted again";
    session.send("\033e");
    EXPECT_EQ(session.waitForExit(), 0);
    EXPECT_EQ(lastSetting(session.output(), 1036), 'l');
}

// Stopped and continued by someone else than a shell: whatever reached the terminal
// meanwhile is painted over.
TEST(Signals, AContinueAfterAStopFromOutsidePaintsTheWholeScreen) {
    TestFolder folder;
    TmuxSession session(folder.path());
    ASSERT_TRUE(session.waitForMenuBar());
    const int program = session.programPid();
    ASSERT_GT(program, 0);
    ASSERT_EQ(kill(program, SIGSTOP), 0);
    ASSERT_TRUE(waitUntilStopped(program));
    {
        std::ofstream tty(session.paneFormat("#{pane_tty}"));
        tty << "\033[H\033[2JSOMETHING ELSE WROTE HERE" << std::flush;
    }
    ASSERT_TRUE(session.waitFor("SOMETHING ELSE WROTE HERE"));
    ASSERT_EQ(kill(program, SIGCONT), 0);
    EXPECT_TRUE(session.waitFor("* MERLANTO  v1.0 *"));
    EXPECT_TRUE(session.waitForRow(2, "Cambios"));
    EXPECT_EQ(session.screen().find("SOMETHING ELSE"), std::string::npos) << session.screen();
    session.keys("M-e");
    EXPECT_EQ(session.waitForExit(), 0);
}

TEST(Signals, SigxfszIsIgnored) {
    TestFolder folder;
    TmuxSession session(folder.path());
    ASSERT_TRUE(session.waitForMenuBar());
    const int program = session.programPid();
    ASSERT_GT(program, 0);
    ASSERT_EQ(kill(program, SIGXFSZ), 0);
    ASSERT_TRUE(waitUntilTaken(program, SIGXFSZ));
    session.keys("M-e");
    EXPECT_EQ(session.waitForExit(), 0);
}

// Under a file-size limit the program's own write goes beyond it: that is a failed write, which
// the program reports as it reports a full disk, with the terminal put back and no piece of a
// record left in the file.
TEST(Signals, AWriteBeyondTheFileSizeLimitIsAFileErrorNotTheEnd) {
    TestFolder folder;
    SessionOptions options;
    // 1 block: 1 kB for bash, room for four members and a piece of a fifth.
    options.program = programScript(folder.path(), "ulimit -f 1\n" + kThenModes).string();
    TmuxSession session(folder.path(), options);
    ASSERT_TRUE(session.waitForMenuBar());
    const auto members = folder.path() / "socios.mto";
    for (int member = 1; member <= 4; ++member) {
        ASSERT_TRUE(session.choose("Socio", " Nuevo socio"));
        ASSERT_TRUE(session.waitFor(" Escriba el nombre completo del nuevo socio"));
        session.line("Socio " + std::to_string(member));
        ASSERT_TRUE(session.waitFor(" Escriba su D.N.I."));
        session.line("1");
        ASSERT_TRUE(session.waitFor(" Escriba su direccion"));
        session.line("Calle");
        ASSERT_TRUE(session.waitFor(" Escriba su numero de telefono"));
        session.line("2");
        ASSERT_TRUE(session.waitFor(" Escriba el codigo de socio"));
        session.line(std::to_string(member));
        ASSERT_TRUE(
            fileLengthBecomes(members, std::uintmax_t{214} * static_cast<unsigned>(member)));
        ASSERT_TRUE(session.waitForMenusClosed());
    }
    ASSERT_TRUE(session.choose("Socio", " Nuevo socio"));
    ASSERT_TRUE(session.waitFor(" Escriba el nombre completo del nuevo socio"));
    for (const char* answer : {"Socio 5", "1", "Calle", "2", "5"})
        session.line(answer);
    EXPECT_EQ(session.waitForExit(), 101);
    EXPECT_TRUE(session.waitFor("Runtime error 101 at write socios.mto."));
    expectPaneRestored(session);
    expectCookedModes(textOf(folder.path() / "stty.txt"));
    EXPECT_EQ(std::filesystem::file_size(members), 4u * 214u);
}

}  // namespace
}  // namespace merlanto::test
