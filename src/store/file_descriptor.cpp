#include "store/file_descriptor.h"

#include <unistd.h>

#include <cerrno>

#include "store/error_numbers.h"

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

std::size_t readAt(int fd, std::int64_t offset, std::span<std::uint8_t> bytes,
                   std::string_view path) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t count = ::pread(fd, bytes.data() + done, bytes.size() - done,
                                      static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
        if (count < 0) {
            if (errno == EINTR) continue;
            stopWithSystemError(errno, "read", path);
        }
        if (count == 0) break;  // end of the file
        done += static_cast<std::size_t>(count);
    }
    return done;
}

int writeAt(int fd, std::int64_t offset, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t count =
            ::pwrite(fd, bytes.data() + done, bytes.size() - done,
                     static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
        if (count < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (count == 0) return ENOSPC;
        done += static_cast<std::size_t>(count);
    }
    return 0;
}

int writeAll(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t count = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (count < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (count == 0) return ENOSPC;
        done += static_cast<std::size_t>(count);
    }
    return 0;
}

int syncData(int fd) {
    while (::fdatasync(fd) != 0) {
        if (errno != EINTR) return errno;
    }
    return 0;
}

}  // namespace merlanto
