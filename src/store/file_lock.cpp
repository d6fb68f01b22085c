#include "store/file_lock.h"

#include <fcntl.h>

#include <cerrno>
#include <ctime>

#include "store/error_numbers.h"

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

// A signal ends the pause early, so the watcher sees it at once.
void pauseBeforeTheNextTry() {
    timespec pause{0, static_cast<long>(std::chrono::nanoseconds(kLockRetryPause).count())};
    ::nanosleep(&pause, nullptr);
}

// Tries until the lock comes, the watcher looking at the world in between.
int waitWatched(int fd, short type, LockWatcher& watcher) {
    int failure = setLock(fd, F_OFD_SETLK, type);
    if (!isHeldElsewhere(failure)) return failure;
    const auto start = std::chrono::steady_clock::now();
    do {
        watcher.stillWaiting(std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start));
        pauseBeforeTheNextTry();
        failure = setLock(fd, F_OFD_SETLK, type);
    } while (isHeldElsewhere(failure));
    watcher.waitEnded();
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
