#include "store/file_descriptor.h"

#include <unistd.h>

#include <cerrno>

namespace merlanto {

FileDescriptor::~FileDescriptor() {
    // Only reached with the fd still open when a command is already leaving through an error;
    // that error is the one to report, so a failed close here has nowhere to go.
    if (fd_ >= 0) ::close(fd_);
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

int FileDescriptor::close() {
    if (fd_ < 0) return 0;
    const int fd = std::exchange(fd_, -1);
    // On Linux the descriptor is gone even when close fails, so it is never retried; an
    // interrupted close has still closed it.
    if (::close(fd) == 0 || errno == EINTR) return 0;
    return errno;
}

}  // namespace merlanto
