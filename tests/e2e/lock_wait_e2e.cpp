// A counter that waits for a lock another process holds (another counter's write, a running or
// stopped import), on a real terminal: after a second it says so where the shop keeper looks,
// and the notice goes when the lock comes; SIGTERM, SIGHUP and Ctrl+C end it at once with 143,
// 129 and 255, the terminal put back and nothing written. On the command line an import that
// waits for a lock ends at once on SIGTERM and on Ctrl+C's SIGINT.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "e2e/process_watch.h"
#include "e2e/tmux_session.h"
#include "store/records.h"
#include "support/other_process_lock.h"
#include "support/record_builders.h"
#include "support/record_files.h"
#include "support/test_folder.h"

extern char** environ;

namespace merlanto::test {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr const char* kNotice = " Esperando a otro mostrador";

// Every answer of a new member; the last one, the code, makes the counter append.
void newEvaUpToTheCode(TmuxSession& counter) {
    ASSERT_TRUE(counter.choose("Socio", " Nuevo socio"));
    ASSERT_TRUE(counter.waitFor(" Escriba el nombre completo del nuevo socio"));
    counter.line("Eva Mar");
    ASSERT_TRUE(counter.waitFor(" Escriba su D.N.I."));
    counter.line("12345678");
    ASSERT_TRUE(counter.waitFor(" Escriba su direccion "));
    counter.line("Plaza Sol 2");
    ASSERT_TRUE(counter.waitFor(" Escriba su numero de telefono"));
    counter.line("600111222");
    ASSERT_TRUE(counter.waitFor(" Escriba el codigo de socio "));
}

class LockWaitE2e : public ::testing::Test {
  protected:
    void SetUp() override {
        writeRecords<MemberRecord>(folder.path() / "socios.mto",
                                   {member({.name = "Ana Lopez", .code = 15})});
        membersBefore = readFileBytes(folder.path() / "socios.mto");
    }

    // The counter with every answer of a new member given, waiting for the members file that
    // another counter holds; true once it says so.
    bool waitingForTheOtherCounter(TmuxSession& counter) {
        newEvaUpToTheCode(counter);
        const auto asked = steady_clock::now();
        counter.line("17");
        if (!counter.waitFor(kNotice, std::chrono::seconds(5))) return false;
        EXPECT_GE(steady_clock::now() - asked, milliseconds(1000)) << "the notice came early";
        return true;
    }

    TestFolder folder;
    std::vector<std::uint8_t> membersBefore;
};

TEST_F(LockWaitE2e, TheNoticeComesAfterASecondAndGoesWithTheWait) {
    TmuxSession counter(folder.path());
    ASSERT_TRUE(counter.waitForMenuBar());
    OtherProcessLock other(folder.path() / "socios.mto", LockKind::shared);
    ASSERT_TRUE(waitingForTheOtherCounter(counter));
    EXPECT_NE(counter.row(15).find(kNotice), std::string::npos) << counter.screen();
    EXPECT_EQ(readFileBytes(folder.path() / "socios.mto"), membersBefore);
    other.release();
    ASSERT_TRUE(counter.waitForMenusClosed());
    EXPECT_EQ(counter.screen().find(kNotice), std::string::npos) << counter.screen();
    const auto members = readRecords<MemberRecord>(folder.path() / "socios.mto");
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[1].name.view(), "Eva Mar");
    counter.keys("M-e");
    EXPECT_EQ(counter.waitForExit(), 0);
}

// After the notice nothing but the lock, a key or a signal wakes the counter: it sleeps with no
// time limit, and a process of its own sleeps in the lock call.
TEST_F(LockWaitE2e, AfterTheNoticeTheCounterSleepsUntilTheLockComes) {
    TmuxSession counter(folder.path());
    ASSERT_TRUE(counter.waitForMenuBar());
    OtherProcessLock other(folder.path() / "socios.mto", LockKind::shared);
    ASSERT_TRUE(waitingForTheOtherCounter(counter));
    const pid_t program = counter.programPid();
    ASSERT_GT(program, 0);
    EXPECT_TRUE(
        eventually([program] { return sleepsUntilInput(program); }, std::chrono::seconds(5)))
        << "the counter wakes while it waits";
    const std::vector<pid_t> helpers = childrenOf(program);
    ASSERT_EQ(helpers.size(), 1u);
    EXPECT_TRUE(waitsForRecordLock(helpers.front()));
    other.release();
    ASSERT_TRUE(counter.waitForMenusClosed());
    EXPECT_TRUE(childrenOf(program).empty()) << "the process of the wait is left";
    EXPECT_EQ(readRecords<MemberRecord>(folder.path() / "socios.mto").size(), 2u);
    counter.keys("M-e");
    EXPECT_EQ(counter.waitForExit(), 0);
}

struct Ending {
    const char* name;
    int signal;        // sent to the program; 0: the key below is typed instead
    const char* keys;  // tmux keys
    int status;
};

void PrintTo(const Ending& ending, std::ostream* out) {
    *out << ending.name;
}

class LockWaitEnding : public LockWaitE2e, public ::testing::WithParamInterface<Ending> {};

TEST_P(LockWaitEnding, EndsAtOnceWithTheTerminalBackAndNothingWritten) {
    const Ending& ending = GetParam();
    TmuxSession counter(folder.path());
    ASSERT_TRUE(counter.waitForMenuBar());
    OtherProcessLock other(folder.path() / "socios.mto", LockKind::shared,
                           std::chrono::seconds(30));
    // Without the notice, the signal all the same: the counter waits for the lock either way.
    EXPECT_TRUE(waitingForTheOtherCounter(counter));
    const auto asked = steady_clock::now();
    if (ending.signal != 0) {
        const int program = counter.programPid();
        ASSERT_GT(program, 0);
        ASSERT_EQ(kill(program, ending.signal), 0);
    } else {
        counter.keys(ending.keys);
    }
    EXPECT_EQ(counter.waitForExit(std::chrono::seconds(5)), ending.status);
    EXPECT_LT(steady_clock::now() - asked, milliseconds(1000)) << "not at once";
    EXPECT_TRUE(other.held()) << "the other counter still holds the file";
    EXPECT_EQ(counter.paneFormat("#{alternate_on}"), "0");
    EXPECT_EQ(counter.paneFormat("#{mouse_any_flag}#{mouse_button_flag}#{mouse_sgr_flag}"), "000");
    EXPECT_EQ(readFileBytes(folder.path() / "socios.mto"), membersBefore);
    EXPECT_TRUE(fileLines(folder.path() / "merlanto.log").empty());
}

INSTANTIATE_TEST_SUITE_P(Each, LockWaitEnding,
                         ::testing::Values(Ending{"Sigterm", SIGTERM, "", 128 + SIGTERM},
                                           Ending{"Sighup", SIGHUP, "", 128 + SIGHUP},
                                           Ending{"CtrlC", 0, "C-c", 255}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// The kernel's name for where a process sleeps: a wait for a record lock names it.
bool waitsForALock(pid_t pid) {
    const auto deadline = steady_clock::now() + std::chrono::seconds(10);
    while (steady_clock::now() < deadline) {
        std::ifstream wchan("/proc/" + std::to_string(pid) + "/wchan");
        std::string where;
        wchan >> where;
        if (where.find("lk") != std::string::npos || where.find("lock") != std::string::npos)
            return true;
        std::this_thread::sleep_for(milliseconds(10));
    }
    return false;
}

class ImportWaiting : public ::testing::TestWithParam<int> {};

TEST_P(ImportWaiting, EndsAtOnceOnTheSignal) {
    const int signal = GetParam();
    TestFolder folder;
    for (const char* name : {"nuevas.mto", "juegos.mto", "socios.mto"})
        writeFileBytes(folder.path() / name, {});
    std::ofstream(folder.path() / "movies.csv") << "code,title,rating\r\n5,Uno,2\r\n";
    OtherProcessLock other(folder.path() / "nuevas.mto", LockKind::shared,
                           std::chrono::seconds(30));

    std::vector<std::string> arguments = {MERLANTO_BINARY, "import", "movies", "movies.csv"};
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.path().c_str());
    pid_t import = 0;
    ASSERT_EQ(posix_spawn(&import, MERLANTO_BINARY, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);

    const bool waited = waitsForALock(import);
    const auto sent = steady_clock::now();
    kill(import, signal);
    int status = 0;
    ASSERT_EQ(waitpid(import, &status, 0), import);
    ASSERT_TRUE(waited) << "the import never waited for the lock";
    EXPECT_LT(steady_clock::now() - sent, milliseconds(1000));
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    EXPECT_EQ(fs::file_size(folder.path() / "nuevas.mto"), 0u);
}

INSTANTIATE_TEST_SUITE_P(Each, ImportWaiting, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto& testCase) {
                             return std::string(sigabbrev_np(testCase.param));
                         });

}  // namespace
}  // namespace merlanto::test
