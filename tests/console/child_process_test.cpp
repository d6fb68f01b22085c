// Child programs run for real: small scripts stand in for the command interpreter and report what
// they were given (their arguments, their environment, their signal handling), which of several
// was started, and a child that stops itself.
#include "console/child_process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <thread>

#include "support/environment_setting.h"
#include "support/test_folder.h"

namespace merlanto {
namespace {

std::string fileText(const std::string& name) {
    std::ifstream in(name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A script in the test folder; the folder's absolute path is part of its name.
std::string writeScript(const std::string& name, const std::string& body, mode_t mode = 0755) {
    std::string path = (std::filesystem::current_path() / name).string();
    std::ofstream(path) << "#!/bin/sh\n" << body;
    ::chmod(path.c_str(), mode);
    return path;
}

constexpr int noTerminal = -1;

volatile std::sig_atomic_t interruptsSeen = 0;
extern "C" void countInterrupt(int) {
    interruptsSeen = interruptsSeen + 1;
}

TEST(ChildProcess, RunsTheProgramWithOnlyItsNameAndTheProgramsEnvironmentAndWaits) {
    test::TestFolder folder;
    const std::string program =
        writeScript("interpreter",
                    "echo \"$0|$#\" > arguments.txt\nenv > environment.txt\nsleep 0.3\n"
                    "echo done > finished.txt\n");
    test::EnvironmentSetting mark("MERLANTO_SHOP", "Videoclub Sol");
    const ChildOutcome outcome = runFirstChild({program}, noTerminal);
    EXPECT_EQ(outcome.started, 0u);
    EXPECT_TRUE(outcome.terminalKept);
    EXPECT_EQ(fileText("arguments.txt"), program + "|0\n");
    EXPECT_NE(fileText("environment.txt").find("\nMERLANTO_SHOP=Videoclub Sol\n"),
              std::string::npos);
    // Written after the pause: the program waited for the child to end.
    EXPECT_EQ(fileText("finished.txt"), "done\n");
}

TEST(ChildProcess, TheFirstProgramThatStartsIsTheOneRun) {
    test::TestFolder folder;
    std::filesystem::create_directory("a-folder");
    const std::string notExecutable = writeScript("not-executable", "echo x > ran-1.txt\n", 0644);
    // Executable, but no program the system can start: no "#!" line and not a binary.
    const std::string path = (std::filesystem::current_path() / "no-interpreter-line").string();
    std::ofstream(path) << "echo x > ran-2.txt\n";
    ::chmod(path.c_str(), 0755);
    const std::string second = writeScript("second", "echo second > ran.txt\n");
    const std::string third = writeScript("third", "echo third > ran.txt\n");

    const ChildOutcome outcome =
        runFirstChild({"/no/such/interpreter", notExecutable, path,
                       (std::filesystem::current_path() / "a-folder").string(), second, third},
                      noTerminal);
    EXPECT_EQ(outcome.started, 4u);
    EXPECT_EQ(fileText("ran.txt"), "second\n");
    EXPECT_FALSE(std::filesystem::exists("ran-1.txt"));
    EXPECT_FALSE(std::filesystem::exists("ran-2.txt"));
}

TEST(ChildProcess, NoneStartingIsToldAndNothingRuns) {
    test::TestFolder folder;
    const ChildOutcome outcome =
        runFirstChild({"/no/such/interpreter", "/no/such/shell"}, noTerminal);
    EXPECT_FALSE(outcome.started.has_value());
    EXPECT_TRUE(outcome.terminalKept);
    EXPECT_FALSE(runFirstChild({}, noTerminal).started.has_value());
}

TEST(ChildProcess, TheNameIsNeverReadAsACommandLine) {
    test::TestFolder folder;
    const std::string program = writeScript("shell; touch injected", "echo ran > ran.txt\n");
    EXPECT_EQ(runFirstChild({program}, noTerminal).started, 0u);
    EXPECT_EQ(fileText("ran.txt"), "ran\n");
    EXPECT_FALSE(std::filesystem::exists("injected"));
}

TEST(ChildProcess, CtrlCInTheChildDoesNotReachTheProgramAndWorksInTheChild) {
    test::TestFolder folder;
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
    const std::string program = writeScript(
        "interpreter",
        "kill -INT $PPID\nkill -QUIT $PPID\ngrep '^SigIgn:' /proc/$$/status > ignored.txt\n");
    const ChildOutcome outcome = runFirstChild({program}, noTerminal);

    struct sigaction afterInterrupt {};
    struct sigaction afterQuit {};
    sigaction(SIGINT, &oldInterrupt, &afterInterrupt);
    sigaction(SIGQUIT, &oldQuit, &afterQuit);
    ASSERT_EQ(outcome.started, 0u);
    EXPECT_EQ(interruptsSeen, 0);
    EXPECT_EQ(afterInterrupt.sa_handler, countInterrupt);
    EXPECT_EQ(afterQuit.sa_handler, countInterrupt);

    const std::string ignored = fileText("ignored.txt");
    ASSERT_EQ(ignored.rfind("SigIgn:", 0), 0u) << ignored;
    const unsigned long long mask = std::stoull(ignored.substr(7), nullptr, 16);
    EXPECT_EQ(mask & (1ull << (SIGINT - 1)), 0u) << ignored;
    EXPECT_EQ(mask & (1ull << (SIGQUIT - 1)), 0u) << ignored;
}

TEST(ChildProcess, TheFileSizeSignalTheProgramIgnoresIsTheChildsAgain) {
    test::TestFolder folder;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction old {};
    sigaction(SIGXFSZ, &ignore, &old);
    const std::string program =
        writeScript("interpreter", "grep '^SigIgn:' /proc/$$/status > ignored.txt\n");
    const ChildOutcome outcome = runFirstChild({program}, noTerminal);
    sigaction(SIGXFSZ, &old, nullptr);
    ASSERT_EQ(outcome.started, 0u);
    const std::string ignored = fileText("ignored.txt");
    ASSERT_EQ(ignored.rfind("SigIgn:", 0), 0u) << ignored;
    const unsigned long long mask = std::stoull(ignored.substr(7), nullptr, 16);
    EXPECT_EQ(mask & (1ull << (SIGXFSZ - 1)), 0u) << ignored;
}

// Stopped by itself, once in the program's process group and once in one of its own as a shell
// with job control has: it is continued, and the wait ends when it does.
TEST(ChildProcess, AChildThatStopsItselfIsContinued) {
    const std::string cases[] = {
        "echo $$ > child.pid\nkill -STOP $$\necho continued > continued.txt\n",
        "exec setsid sh -c 'echo $$ > child.pid; kill -STOP 0; echo continued > continued.txt'\n",
    };
    for (const std::string& body : cases) {
        test::TestFolder folder;
        const std::string program = writeScript("stops", body);
        auto run = std::async(std::launch::async,
                              [&program] { return runFirstChild({program}, noTerminal); });
        const bool ended = run.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        if (!ended) {
            // Do not leave the test waiting: end the stopped child so the wait returns.
            const int pid = std::stoi(fileText("child.pid"));
            ::kill(pid, SIGKILL);
            ::kill(pid, SIGCONT);
        }
        const ChildOutcome outcome = run.get();
        EXPECT_TRUE(ended) << body;
        EXPECT_EQ(outcome.started, 0u) << body;
        EXPECT_EQ(fileText("continued.txt"), "continued\n") << body;
    }
}

}  // namespace
}  // namespace merlanto
