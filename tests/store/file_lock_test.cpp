// The record locks between counters: which file step waits for which lock another open of the
// file holds, in this process (open-file-description locks conflict between two opens of one
// program too) and in another; a lock that outlives the close of another open of the file; and
// the work going on without locks on a disk that refuses them.
#include "store/file_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "e2e/process_watch.h"
#include "store/file_descriptor.h"
#include "store/file_steps.h"
#include "support/lock_refusal.h"
#include "support/record_fixtures.h"
#include "support/test_folder.h"

namespace merlanto {
namespace {

using namespace std::chrono_literals;
using test::Bytes;

// Another open of a shop file that holds a lock until released, as another counter's write or
// block read does.
class HeldLock {
  public:
    HeldLock(const char* file, LockKind kind) : fd_(::open(file, O_RDWR | O_CLOEXEC)) {
        if (!fd_.isOpen()) throw std::runtime_error(std::string("cannot open ") + file);
        lock_.emplace(fd_.get(), kind, "lock", file);
    }
    void release() { lock_.reset(); }
    bool held() const { return lock_ && lock_->held(); }

  private:
    FileDescriptor fd_;
    std::optional<FileLock> lock_;
};

// Runs the step on a thread while the lock is held and tells whether it had to wait for the
// lock's release: whether the thread came to sleep in the lock's wait before the step ended. The
// step always ends once the lock is gone.
bool stepWaitsFor(HeldLock& held, const std::function<void()>& step) {
    std::promise<pid_t> started;
    std::future<pid_t> thread = started.get_future();
    std::future<void> done = std::async(std::launch::async, [&] {
        started.set_value(::gettid());
        step();
    });
    const pid_t tid = thread.get();
    bool waited = false;
    const bool settled = test::eventually(
        [&] {
            waited = test::waitsForRecordLock(tid);
            return waited || done.wait_for(0s) == std::future_status::ready;
        },
        10s);
    if (!settled) ADD_FAILURE() << "the step neither ended nor waited for the lock";
    held.release();
    if (done.wait_for(10s) != std::future_status::ready) {
        ADD_FAILURE() << "the step never ended";
        std::abort();  // a thread stuck on a lock cannot be joined
    }
    done.get();
    return waited;
}

// Whether another process could take an exclusive lock on the file at this moment.
bool lockableFromAnotherProcess(const char* file) {
    const pid_t child = ::fork();
    if (child == 0) {
        const int fd = ::open(file, O_RDWR);
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        const bool taken = fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
        ::_exit(taken ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class FileLocks : public testing::Test {
  protected:
    void SetUp() override {
        test::writeFileBytes("socios.mto",
                             test::joined({test::memberFixture(1), test::memberFixture(2)}));
    }

    test::TestFolder folder;
};

struct WaitCase {
    const char* name;
    LockKind held;
    std::function<void()> step;
    bool waits;
};

void PrintTo(const WaitCase& c, std::ostream* out) {
    *out << c.name;
}

void scanMembers() {
    MemberRecord member;
    scanRecords(MEMBERS_FILE, member, [](MemberScan&) { return ScanStep::next; });
}

void appendMember() {
    MemberRecord member;
    member.code = 3;
    appendRecord(MEMBERS_FILE, member);
}

void rewriteFirstMember() {
    MemberRecord member;
    scanRecords(MEMBERS_FILE, member, [&member](MemberScan& scan) {
        member.phone = 555;
        if (!scan.rewriteInPlace()) throw std::runtime_error("rewrite refused");
        return ScanStep::stop;
    });
}

void emptyMembers() {
    if (!emptyRecordFile(MEMBERS_FILE, MemberRecord::size)) throw std::runtime_error("refused");
}

const WaitCase waitCases[] = {
    {"ScanWhileAWriteIsUnderway", LockKind::exclusive, scanMembers, true},
    {"AppendWhileAWriteIsUnderway", LockKind::exclusive, appendMember, true},
    {"RewriteWhileAWriteIsUnderway", LockKind::exclusive, rewriteFirstMember, true},
    {"EmptyingWhileAWriteIsUnderway", LockKind::exclusive, emptyMembers, true},
    {"ScanWhileAnotherScanReads", LockKind::shared, scanMembers, false},
    {"AppendWhileAScanReads", LockKind::shared, appendMember, true},
    {"RewriteWhileAScanReads", LockKind::shared, rewriteFirstMember, true},
    {"EmptyingWhileAScanReads", LockKind::shared, emptyMembers, true},
};

class LockWaits : public FileLocks, public testing::WithParamInterface<WaitCase> {};

// The other open is in this same process: a lock of the old per-process kind would let every
// step through at once.
TEST_P(LockWaits, InThisProcess) {
    HeldLock other("socios.mto", GetParam().held);
    ASSERT_TRUE(other.held());
    EXPECT_EQ(stepWaitsFor(other, GetParam().step), GetParam().waits);
}

INSTANTIATE_TEST_SUITE_P(Steps, LockWaits, testing::ValuesIn(waitCases),
                         [](const testing::TestParamInfo<WaitCase>& testCase) {
                             return std::string(testCase.param.name);
                         });

TEST_F(FileLocks, AnotherProcessWaitsForTheLockAndThenAppends) {
    HeldLock other("socios.mto", LockKind::exclusive);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        ::close(ready[1]);  // started
        appendMember();
        ::_exit(0);
    }
    ::close(ready[1]);
    char ignored = 0;
    ASSERT_EQ(::read(ready[0], &ignored, 1), 0);
    ::close(ready[0]);
    const test::ProcessHandle appending(child);
    // Until it sleeps in the lock's wait, or has ended without waiting.
    test::eventually([&] { return test::waitsForRecordLock(child) || appending.ended(); }, 10s);
    EXPECT_TRUE(test::waitsForRecordLock(child)) << "the other process did not wait for the lock";
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, WNOHANG), 0) << "the other process did not wait";
    EXPECT_EQ(std::filesystem::file_size("socios.mto"), 2 * MemberRecord::size);

    other.release();
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(std::filesystem::file_size("socios.mto"), 3 * MemberRecord::size);
}

// The movie rental keeps the movies file open while it scans the members; closing the members
// file, or another open of any file, must not drop a lock the program holds elsewhere.
TEST_F(FileLocks, ClosingAnotherOpenOfTheFileKeepsTheLock) {
    HeldLock held("socios.mto", LockKind::shared);
    ASSERT_FALSE(lockableFromAnotherProcess("socios.mto"));

    scanMembers();        // opens, reads and closes the same file in this process
    ensureRecordFiles();  // opens and closes all three files

    EXPECT_FALSE(lockableFromAnotherProcess("socios.mto"));
    held.release();
    EXPECT_TRUE(lockableFromAnotherProcess("socios.mto"));
}

TEST_F(FileLocks, NoLockOutlivesAStep) {
    appendMember();
    rewriteFirstMember();
    scanMembers();
    emptyMembers();
    EXPECT_TRUE(lockableFromAnotherProcess("socios.mto"));
}

TEST_F(FileLocks, LocksWorkOnTheTestDisk) {
    ensureRecordFiles();
    EXPECT_TRUE(recordLocksWork());
}

// A disk that refuses locks: the start-up learns it, and every step works as it did for one
// counter alone.
TEST_F(FileLocks, WithoutLocksEveryStepStillWorks) {
    ensureRecordFiles();
    const test::LockRefusal noLocks;
    EXPECT_FALSE(recordLocksWork());
    {
        HeldLock refused("socios.mto", LockKind::exclusive);
        EXPECT_FALSE(refused.held());
    }

    appendMember();
    rewriteFirstMember();
    std::vector<std::int32_t> phones;
    MemberRecord member;
    scanRecords(MEMBERS_FILE, member, [&](MemberScan&) {
        phones.push_back(member.phone);
        return ScanStep::next;
    });
    ASSERT_EQ(phones.size(), 3u);
    EXPECT_EQ(phones[0], 555);
    EXPECT_EQ(test::readFileBytes("socios.mto").size(), 3 * MemberRecord::size);
    emptyMembers();
    EXPECT_EQ(std::filesystem::file_size("socios.mto"), 0u);
}

TEST_F(FileLocks, TheRefusalEndsWithItsScope) {
    ensureRecordFiles();
    { const test::LockRefusal noLocks; }
    EXPECT_TRUE(recordLocksWork());
}

// What the counter's watcher hears of a wait, here written down. The lock's wait goes on in a
// process of its own while the watcher sleeps on its descriptor: the watcher lets the other open
// go (when it has one) once that process sleeps in the lock call, and then waits for the
// descriptor; or it ends the wait with an exception at once.
class RecordingWatcher : public LockWatcher {
  public:
    struct GaveUp {};

    explicit RecordingWatcher(HeldLock* held, bool giveUp = false) : held_(held), giveUp_(giveUp) {}

    void waitForLock(int lockCame) override {
        ++waits;
        pollfd came{lockCame, POLLIN, 0};
        EXPECT_EQ(::poll(&came, 1, 0), 0) << "the lock came while another open held it";
        const std::vector<pid_t> helpers = test::childrenOf(::getpid());
        waitedInTheKernel =
            helpers.size() == 1 &&
            test::eventually([&helpers] { return test::waitsForRecordLock(helpers.front()); }, 10s);
        if (giveUp_) throw GaveUp{};
        if (held_ != nullptr) held_->release();
        lockCameInTime = ::poll(&came, 1, 10'000) == 1;
    }

    int waits = 0;
    bool waitedInTheKernel = false;
    bool lockCameInTime = false;

  private:
    HeldLock* held_;
    bool giveUp_;
};

// The other open holds the lock until the watcher lets it go: meanwhile one process of the
// program sleeps in the lock call, and nothing else wakes the watcher.
TEST_F(FileLocks, AWatchedWaitSleepsInTheLockCallUntilTheLockComes) {
    for (const LockKind kind : {LockKind::shared, LockKind::exclusive}) {
        HeldLock other("socios.mto", LockKind::exclusive);
        RecordingWatcher watcher(&other);
        const FileDescriptor fd(::open("socios.mto", O_RDWR | O_CLOEXEC));
        const FileLock lock(fd.get(), kind, "lock", "socios.mto", &watcher);
        EXPECT_TRUE(lock.held());
        EXPECT_FALSE(other.held());
        EXPECT_EQ(watcher.waits, 1);
        EXPECT_TRUE(watcher.waitedInTheKernel);
        EXPECT_TRUE(watcher.lockCameInTime);
        // The lock is this open file's, though another process took it: another open cannot
        // have it, and the process that waited is gone.
        EXPECT_FALSE(lockableFromAnotherProcess("socios.mto"));
        EXPECT_TRUE(test::childrenOf(::getpid()).empty());
    }
    EXPECT_TRUE(lockableFromAnotherProcess("socios.mto"));
}

TEST_F(FileLocks, AWatcherHearsNothingWhenTheLockIsFree) {
    HeldLock reader("socios.mto", LockKind::shared);
    RecordingWatcher watcher(nullptr);
    MemberRecord member;
    scanRecords(MEMBERS_FILE, member, &watcher, [](MemberScan&) { return ScanStep::next; });
    EXPECT_EQ(watcher.waits, 0);
}

// The watcher ends the wait before anything was written: the record file and the history are as
// they were, no lock is left behind and no process waits on.
TEST_F(FileLocks, AWatcherThatEndsTheWaitLeavesTheFilesAsTheyWere) {
    const std::vector<std::uint8_t> before = test::readFileBytes("socios.mto");
    HeldLock other("socios.mto", LockKind::shared);
    RecordingWatcher watcher(nullptr, true);
    MemberRecord member;
    member.code = 3;
    EXPECT_THROW(appendRecord(MEMBERS_FILE, member, &watcher), RecordingWatcher::GaveUp);
    EXPECT_EQ(watcher.waits, 1);
    EXPECT_TRUE(test::childrenOf(::getpid()).empty());
    other.release();
    EXPECT_EQ(test::readFileBytes("socios.mto"), before);
    EXPECT_TRUE(test::fileLines("merlanto.log").empty());
    EXPECT_TRUE(lockableFromAnotherProcess("socios.mto"));
}

// A wait given up just as the lock came: the lock the waiting process took is let go with it,
// though the open file stays open.
TEST_F(FileLocks, AWaitGivenUpAsTheLockCameLeavesNoLock) {
    class GivingUpLate : public LockWatcher {
      public:
        explicit GivingUpLate(HeldLock& held) : held_(held) {}
        void waitForLock(int lockCame) override {
            held_.release();
            pollfd came{lockCame, POLLIN, 0};
            EXPECT_EQ(::poll(&came, 1, 10'000), 1);
            throw RecordingWatcher::GaveUp{};
        }

      private:
        HeldLock& held_;
    };
    HeldLock other("socios.mto", LockKind::exclusive);
    GivingUpLate watcher(other);
    const FileDescriptor fd(::open("socios.mto", O_RDWR | O_CLOEXEC));
    EXPECT_THROW(FileLock(fd.get(), LockKind::exclusive, "lock", "socios.mto", &watcher),
                 RecordingWatcher::GaveUp);
    EXPECT_TRUE(lockableFromAnotherProcess("socios.mto"));
}

// Each step a counter takes passes its watcher to every lock of its file: the reads of a scan,
// the rewrite after it, the emptying, the test at start.
TEST_F(FileLocks, EveryStepWaitsThroughItsWatcher) {
    const std::function<void(LockWatcher&)> steps[] = {
        [](LockWatcher& w) {
            MemberRecord member;
            scanRecords(MEMBERS_FILE, member, &w, [](MemberScan&) { return ScanStep::next; });
        },
        [](LockWatcher& w) {
            MemberRecord member;
            member.code = 3;
            appendRecord(MEMBERS_FILE, member, &w);
        },
        [](LockWatcher& w) { EXPECT_TRUE(emptyRecordFile(MEMBERS_FILE, MemberRecord::size, &w)); },
        [](LockWatcher& w) { EXPECT_TRUE(recordLocksWork(&w)); },
    };
    ensureRecordFiles();
    for (const auto& step : steps) {
        HeldLock other("socios.mto", LockKind::exclusive);
        RecordingWatcher watcher(&other);
        step(watcher);
        EXPECT_EQ(watcher.waits, 1);
    }
    // The rewrite: its scan has read the file; another counter's reader holds it meanwhile.
    test::writeFileBytes("socios.mto", test::memberFixture(1));
    std::optional<HeldLock> reader;
    RecordingWatcher watcher(nullptr);
    MemberRecord member;
    bool rewritten = false;
    scanRecords(MEMBERS_FILE, member, &watcher, [&](MemberScan& scan) {
        reader.emplace("socios.mto", LockKind::shared);
        watcher = RecordingWatcher(&*reader);
        member.phone = 555;
        rewritten = scan.rewriteInPlace();
        return ScanStep::stop;
    });
    EXPECT_TRUE(rewritten);
    EXPECT_EQ(watcher.waits, 1);
}

}  // namespace
}  // namespace merlanto
