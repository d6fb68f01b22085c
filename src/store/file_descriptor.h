// Ownership of one open POSIX file descriptor: closed when the owner goes away, so a record file
// is closed on every way out of a command, exceptions included.
#pragma once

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

}  // namespace merlanto
