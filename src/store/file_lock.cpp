#include "store/file_lock.h"

#include <fcntl.h>

#include <cerrno>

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

// fcntl with F_OFD_SETLKW on the whole file; 0 or the errno value.
int setLock(int fd, short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;  // to the end of the file, however long it grows
    lock.l_pid = 0;  // required for open-file-description locks
    while (::fcntl(fd, F_OFD_SETLKW, &lock) != 0) {
        if (errno != EINTR) return errno;
    }
    return 0;
}

}  // namespace

FileLock::FileLock(int fd, LockKind kind, std::string_view operation, std::string_view fileName)
    : fd_(fd) {
    const int failure = setLock(fd, kind == LockKind::shared ? F_RDLCK : F_WRLCK);
    if (failure == 0) {
        held_ = true;
    } else if (!isLockRefusal(failure)) {
        stopWithSystemError(failure, operation, fileName);
    }
}

FileLock::~FileLock() {
    // Unlocking a lock this open file holds cannot fail for a reason worth a stop, and the lock
    // ends with the file's close in any case.
    if (held_) setLock(fd_, F_UNLCK);
}

}  // namespace merlanto
