#include "store/text_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "store/error_numbers.h"

namespace merlanto {

namespace {

constexpr std::size_t outputBlockSize = std::size_t{256} * 1024;

// A write or a flush that failed (its errno value, 0 when it succeeded) is the stop of a failed
// write of `path`.
void checkWrite(int failure, const std::string& path) {
    if (failure != 0) stopWithSystemError(failure, "write", path);
}

}  // namespace

InputFile::InputFile(std::string path) : path_(std::move(path)) {
    fd_ = FileDescriptor(::open(path_.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd_.isOpen()) stopWithSystemError(errno, "open", path_);
}

InputFile::InputFile(FileDescriptor fd, std::string path)
    : fd_(std::move(fd)), path_(std::move(path)) {}

std::optional<InputFile> InputFile::openIfPresent(std::string path) {
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.isOpen()) {
        if (errno == ENOENT) return std::nullopt;
        stopWithSystemError(errno, "open", path);
    }
    return InputFile(std::move(fd), std::move(path));
}

std::size_t InputFile::read(char* buffer, std::size_t capacity) {
    for (;;) {
        const ssize_t count = ::read(fd_.get(), buffer, capacity);
        if (count >= 0) return static_cast<std::size_t>(count);
        if (errno != EINTR) stopWithSystemError(errno, "read", path_);
    }
}

void InputFile::rewind() {
    if (::lseek(fd_.get(), 0, SEEK_SET) != 0) stopWithSystemError(errno, "seek", path_);
}

OutputFile::OutputFile(std::string path) : path_(std::move(path)), temporaryPath_(path_ + ".part") {
    // A leftover of an earlier run that died is replaced; it was never a finished file.
    fd_ = FileDescriptor(
        ::open(temporaryPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (!fd_.isOpen()) stopWithSystemError(errno, "create", path_);
}

OutputFile::~OutputFile() {
    if (!committed_ && fd_.isOpen()) {
        fd_.close();
        ::unlink(temporaryPath_.c_str());
    }
}

void OutputFile::write(std::string_view bytes) {
    buffer_ += bytes;
    if (buffer_.size() >= outputBlockSize) flushBuffer();
}

void OutputFile::flushBuffer() {
    checkWrite(writeAll(fd_.get(), buffer_), path_);
    buffer_.clear();
}

void OutputFile::commit() {
    flushBuffer();
    checkWrite(syncData(fd_.get()), path_);
    if (const int failure = fd_.close(); failure != 0) {
        ::unlink(temporaryPath_.c_str());
        stopWithSystemError(failure, "close", path_);
    }
    if (::rename(temporaryPath_.c_str(), path_.c_str()) != 0) {
        const int failure = errno;
        ::unlink(temporaryPath_.c_str());
        stopWithSystemError(failure, "rename", path_);
    }
    committed_ = true;
}

void appendToFile(const std::string& path, std::string_view bytes) {
    FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666));
    if (!fd.isOpen()) stopWithSystemError(errno, "open", path);
    checkWrite(writeAll(fd.get(), bytes), path);
    checkWrite(syncData(fd.get()), path);
    if (const int failure = fd.close(); failure != 0) stopWithSystemError(failure, "close", path);
}

}  // namespace merlanto
