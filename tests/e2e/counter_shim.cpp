// Loaded into one copy of the program by the two-counter tests (LD_PRELOAD), so that its disk
// behaves as the test needs, with the program itself unchanged:
//
//   MERLANTO_SHIM_REFUSE_LOCKS=1      every record lock request fails with ENOLCK, as on a
//                                     network folder without a lock service
//   MERLANTO_SHIM_STALL_WRITE=<file>  the first record write puts half of its bytes in the file,
//                                     creates <file> and stops there until the copy is killed,
//                                     as a copy killed in the middle of a write leaves it
//   MERLANTO_SHIM_KILL_AT_WRITE=<n>   the n-th record write kills the copy before it writes,
//                                     as a crash between two of an import's blocks
//   MERLANTO_SHIM_KILL_AT_UNLINK=<end>  removing a file whose name ends so kills the copy
//                                     before the file is removed
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "support/lock_refusal.h"

namespace {

// The copy's disk refuses record locks for its whole life; the refusal's fcntl stands in for the
// C library's in the copy.
const std::unique_ptr<merlanto::test::LockRefusal> refusedLocks =
    std::getenv("MERLANTO_SHIM_REFUSE_LOCKS") != nullptr
        ? std::make_unique<merlanto::test::LockRefusal>()
        : nullptr;

ssize_t stallOrWrite(int fd, const void* bytes, size_t count, off_t offset) {
    static bool stalled = false;
    static long recordWrites = 0;
    const char* killAt = std::getenv("MERLANTO_SHIM_KILL_AT_WRITE");
    if (killAt != nullptr && count >= 200 && ++recordWrites == std::atol(killAt)) {
        ::raise(SIGKILL);
    }
    const char* marker = std::getenv("MERLANTO_SHIM_STALL_WRITE");
    // Records are 214 bytes and more; the terminal's writes do not come through pwrite.
    if (marker != nullptr && !stalled && count >= 200) {
        stalled = true;
        ::syscall(SYS_pwrite64, fd, bytes, count / 2, offset);
        const int told = ::open(marker, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (told >= 0) ::close(told);
        for (;;)
            ::pause();
    }
    return ::syscall(SYS_pwrite64, fd, bytes, count, offset);
}

}  // namespace

extern "C" {

ssize_t pwrite(int fd, const void* bytes, size_t count, off_t offset) {
    return stallOrWrite(fd, bytes, count, offset);
}

ssize_t pwrite64(int fd, const void* bytes, size_t count, off_t offset) {
    return stallOrWrite(fd, bytes, count, offset);
}

int unlink(const char* path) {
    const char* end = std::getenv("MERLANTO_SHIM_KILL_AT_UNLINK");
    if (end != nullptr) {
        const std::size_t length = std::strlen(path);
        const std::size_t endLength = std::strlen(end);
        if (length >= endLength && std::strcmp(path + length - endLength, end) == 0) {
            ::raise(SIGKILL);
        }
    }
    return static_cast<int>(::syscall(SYS_unlink, path));
}
}
