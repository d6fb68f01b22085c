#include "support/lock_refusal.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>

namespace {

// Scopes may nest, and a test's other threads take locks too.
std::atomic<int> refusals{0};

// A lock taken before the refusal began can still be given back.
bool isLockRequest(int command, const void* argument) {
    const bool recordLock =
        command == F_OFD_SETLK || command == F_OFD_SETLKW || command == F_OFD_GETLK;
    return recordLock && static_cast<const struct flock*>(argument)->l_type != F_UNLCK;
}

int refuseOrPass(int fd, int command, void* argument) {
    if (refusals.load() > 0 && isLockRequest(command, argument)) {
        errno = ENOLCK;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_fcntl, fd, command, argument));
}

}  // namespace

extern "C" {

// Every fcntl request carries at most one argument, an int or a pointer: one register either way.
int fcntl(int fd, int command, ...) {
    va_list arguments;
    va_start(arguments, command);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    return refuseOrPass(fd, command, argument);
}

int fcntl64(int fd, int command, ...) {
    va_list arguments;
    va_start(arguments, command);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    return fcntl(fd, command, argument);
}

}  // extern "C"

namespace merlanto::test {

LockRefusal::LockRefusal() {
    ++refusals;
}

LockRefusal::~LockRefusal() {
    --refusals;
}

}  // namespace merlanto::test
