#include "store/file_lock.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <optional>
#include <utility>

#include "store/error_numbers.h"
#include "store/file_descriptor.h"

namespace merlanto {

namespace {

// What a disk without record locks answers: an old or network file system that does not know
// these locks, or a lock service that is not running.
bool isLockRefusal(int systemError) {
    switch (systemError) {
        case EINVAL:
        case ENOLCK:
        case EOPNOTSUPP:
        case ENOSYS:
            return true;
        default:
            return false;
    }
}

// What a try answers while another open of the file holds a conflicting lock.
bool isHeldElsewhere(int systemError) {
    return systemError == EAGAIN || systemError == EACCES;
}

// fcntl on the whole file, F_OFD_SETLK (a try) or F_OFD_SETLKW (a wait); 0 or the errno value.
int setLock(int fd, int command, short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;  // to the end of the file, however long it grows
    lock.l_pid = 0;  // required for open-file-description locks
    while (::fcntl(fd, command, &lock) != 0) {
        if (errno != EINTR) return errno;
    }
    return 0;
}

// A wait for a lock held elsewhere, handed to a process of its own that sleeps in the lock call,
// so that the program can sleep on the keyboard and the signals meanwhile. Open-file-description
// locks belong to the open file, which the process shares: the lock it takes is this file's, and
// stays when the process ends. Its end makes done() readable. A wait given up ends the process and
// lets go of the lock, should it have come just then (the open file holds no other: a file lock
// is taken only while none is held).
class LockWaiter {
  public:
    LockWaiter(int fd, short type) : fd_(fd) {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) return;
        FileDescriptor readEnd(ends[0]);
        FileDescriptor writeEnd(ends[1]);
        const pid_t parent = ::getpid();
        child_ = ::fork();
        if (child_ == 0) waitInTheChild(parent, fd, writeEnd.get(), type);
        if (child_ > 0) done_ = std::move(readEnd);
    }
    ~LockWaiter() {
        if (child_ <= 0) return;
        ::kill(child_, SIGKILL);
        reap();
        setLock(fd_, F_OFD_SETLK, F_UNLCK);
    }
    LockWaiter(const LockWaiter&) = delete;
    LockWaiter& operator=(const LockWaiter&) = delete;

    // False when no process could be started for the wait.
    bool started() const { return child_ > 0; }
    int done() const { return done_.get(); }

    // Once done() is readable: 0 or the errno value of the lock call; nothing when the process
    // ended without a word (someone else ended it).
    std::optional<int> result() {
        unsigned char answer = 0;
        ssize_t count = 0;
        do {
            count = ::read(done_.get(), &answer, 1);
        } while (count < 0 && errno == EINTR);
        reap();
        if (count != 1) return std::nullopt;
        return static_cast<int>(answer);
    }

  private:
    // Only async-signal-safe calls after fork. The process goes with the program, should the
    // program end first.
    [[noreturn]] static void waitInTheChild(pid_t parent, int fd, int answer, short type) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(1);
        const auto failure = static_cast<unsigned char>(setLock(fd, F_OFD_SETLKW, type));
        [[maybe_unused]] const ssize_t written = ::write(answer, &failure, 1);
        ::_exit(0);
    }

    void reap() {
        if (child_ <= 0) return;
        int status = 0;
        while (::waitpid(child_, &status, 0) < 0 && errno == EINTR) {
        }
        child_ = -1;
    }

    int fd_;
    pid_t child_ = -1;
    FileDescriptor done_;
};

// The first try, then the wait in a process of its own with the watcher watching, until the lock
// comes or the wait fails. Without a process for it, the program blocks in the lock call itself.
int waitWatched(int fd, short type, LockWatcher& watcher) {
    int failure = setLock(fd, F_OFD_SETLK, type);
    while (isHeldElsewhere(failure)) {
        LockWaiter waiter(fd, type);
        if (!waiter.started()) return setLock(fd, F_OFD_SETLKW, type);
        watcher.waitForLock(waiter.done());
        failure = waiter.result().value_or(EAGAIN);
        if (isHeldElsewhere(failure)) failure = setLock(fd, F_OFD_SETLK, type);
    }
    return failure;
}

}  // namespace

FileLock::FileLock(int fd, LockKind kind, std::string_view operation, std::string_view fileName,
                   LockWatcher* watcher)
    : fd_(fd) {
    const short type = kind == LockKind::shared ? F_RDLCK : F_WRLCK;
    const int failure =
        watcher != nullptr ? waitWatched(fd, type, *watcher) : setLock(fd, F_OFD_SETLKW, type);
    if (failure == 0) {
        held_ = true;
    } else if (!isLockRefusal(failure)) {
        stopWithSystemError(failure, operation, fileName);
    }
}

FileLock::~FileLock() {
    // Unlocking a lock this open file holds cannot fail for a reason worth a stop, and the lock
    // ends with the file's close in any case.
    if (held_) setLock(fd_, F_OFD_SETLK, F_UNLCK);
}

}  // namespace merlanto
