// Ownership of one open POSIX file descriptor: closed when the owner goes away, so a record file
// is closed on every way out of a command, exceptions included. Beside it, the reads, writes and
// flush every file of the shop goes through, each finishing what a signal or a short count cut.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>

namespace merlanto {

class FileDescriptor {
  public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor();
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    bool isOpen() const { return fd_ >= 0; }

    // Closes now and gives the errno value of a failed close (0 when it succeeded), so the
    // normal way out can check what the destructor cannot report.
    int close();

  private:
    int fd_ = -1;
};

// Reads up to bytes.size() bytes at the offset, fewer only at the end of the file. A failure is
// the I/O-error stop of a read of `path`.
std::size_t readAt(int fd, std::int64_t offset, std::span<std::uint8_t> bytes,
                   std::string_view path);

// The writes and the flush give the errno value of a failure, or 0 when they succeeded, so a
// caller can put back what it began before it stops. A write that writes nothing is a full disk
// (ENOSPC): the loop only finishes a write the system cut short, and the rest then fails with
// the real cause.
int writeAt(int fd, std::int64_t offset, std::span<const std::uint8_t> bytes);
// As writeAt, at the descriptor's own position (for a file opened to append, its end).
int writeAll(int fd, std::string_view bytes);
// Until what was written to the descriptor is on the disk (fdatasync): a write reported as done
// must survive a power cut.
int syncData(int fd);

}  // namespace merlanto
