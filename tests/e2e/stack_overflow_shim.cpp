// Loaded into the program (LD_PRELOAD) by the signal tests: the key Ctrl+] makes the program run
// out of stack, as a runaway recursion would, with the program itself unchanged. The crash that
// follows finds no room on the program's own stack.

// This file stands in for the C library's read, so it must not see the fortified inline one
// that a hardened build's headers declare in its place.
#undef _FORTIFY_SOURCE
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

constexpr char kOverflowKey = 0x1d;  // Ctrl+]

// Each call takes a kilobyte of stack and needs its caller's frame afterwards, so the calls
// cannot be folded into a loop; the limit is far beyond any stack.
__attribute__((noinline)) int deeper(long depth, long limit) {
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    if (depth >= limit) return frame[0];
    return deeper(depth + 1, limit) + frame[0];
}

}  // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t count) {
    const long got = ::syscall(SYS_read, fd, buffer, count);
    if (fd == STDIN_FILENO && got > 0 &&
        std::memchr(buffer, kOverflowKey, static_cast<size_t>(got)) != nullptr) {
        const char* limit = std::getenv("MERLANTO_SHIM_DEPTH");
        return deeper(0, limit != nullptr ? std::atol(limit) : 1L << 40);
    }
    return got;
}
