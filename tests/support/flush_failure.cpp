#include "support/flush_failure.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace {

// Scopes may nest, and a test's other threads flush too.
std::atomic<int> failures{0};
std::atomic<int> passes{0};
std::atomic<int> failed{0};

}  // namespace

extern "C" {

int fdatasync(int fd) {
    if (failures.load() > 0 && passes.fetch_sub(1) <= 0) {
        ++failed;
        errno = EIO;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_fdatasync, fd));
}

}  // extern "C"

namespace merlanto::test {

FlushFailure::FlushFailure(int passing) : before_(failed.load()) {
    passes = passing;
    ++failures;
}

FlushFailure::~FlushFailure() {
    --failures;
}

int FlushFailure::failedFlushes() const {
    return failed.load() - before_;
}

}  // namespace merlanto::test
