/*
 * Forks a holder that locks the file, reports one byte over the ready pipe and then sleeps until
 * the released pipe closes or the limit passes. The constructor blocks on that byte, so it returns
 * only once the lock is taken or throws. release() closes the write end and reaps the holder; a
 * second call does nothing.
 */
#include "support/other_process_lock.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

namespace merlanto::test {

namespace {

// In the holder, between fork and _exit: only async-signal-safe calls.
[[noreturn]] void holdLock(const char* file, short type, int ready, int released, int limitMs) {
    const int fd = ::open(file, O_RDWR | O_CLOEXEC);
    // The zeroed l_start and l_len cover the whole file, and open-file-description locks require
    // the zeroed l_pid.
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    const char taken = fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &lock) == 0 ? 1 : 0;
    [[maybe_unused]] const ssize_t told = ::write(ready, &taken, 1);
    pollfd wait{released, POLLIN, 0};
    ::poll(&wait, 1, limitMs);
    ::_exit(0);
}

}  // namespace

OtherProcessLock::OtherProcessLock(const std::filesystem::path& file, LockKind kind,
                                   std::chrono::milliseconds limit) {
    int ready[2];
    int released[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    if (::pipe2(released, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    const std::string path = file.string();
    holder_ = ::fork();
    if (holder_ == 0) {
        ::close(ready[0]);
        ::close(released[1]);
        holdLock(path.c_str(), kind == LockKind::shared ? F_RDLCK : F_WRLCK, ready[1], released[0],
                 static_cast<int>(limit.count()));
    }
    ::close(ready[1]);
    ::close(released[0]);
    releaseWrite_ = released[1];
    char taken = 0;
    const ssize_t told = ::read(ready[0], &taken, 1);
    ::close(ready[0]);
    if (holder_ < 0 || told != 1 || taken != 1) {
        // The destructor does not run when a constructor throws, so the holder is reaped here.
        release();
        throw std::runtime_error("another process could not lock " + path);
    }
}

OtherProcessLock::~OtherProcessLock() {
    release();
}

void OtherProcessLock::release() {
    // Closing must come before waitpid, or the wait would last until the holder's limit.
    if (releaseWrite_ >= 0) ::close(releaseWrite_);
    releaseWrite_ = -1;
    if (holder_ > 0) ::waitpid(holder_, nullptr, 0);
    holder_ = -1;
}

}  // namespace merlanto::test
