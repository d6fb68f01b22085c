#include "store/text_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <vector>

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

InputFile InputFile::openToReadAgain(const std::string& path) {
    const bool standardInput = path == "-";
    std::optional<InputFile> given;
    if (standardInput) {
        const int copy = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
        if (copy < 0) stopWithSystemError(errno, "read", "<stdin>");
        given.emplace(InputFile(FileDescriptor(copy), "<stdin>"));
    } else {
        given.emplace(path);
    }
    struct stat status {};
    if (::fstat(given->fd_.get(), &status) != 0) stopWithSystemError(errno, "read", given->path_);
    // A folder is told as the reading of it fails.
    if (S_ISREG(status.st_mode) || S_ISDIR(status.st_mode)) return std::move(*given);
    InputFile copy(createScratchFile("input"), given->path_);
    std::vector<char> block(std::size_t{256} * 1024);
    for (;;) {
        const std::size_t count = given->read(block.data(), block.size());
        if (count == 0) break;
        checkWrite(writeAll(copy.fd_.get(), std::string_view(block.data(), count)),
                   "a copy of " + copy.path_);
    }
    copy.rewind();
    return copy;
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

FileDescriptor createScratchFile(std::string_view purpose) {
    std::random_device random;
    for (int attempt = 0;; ++attempt) {
        const std::string name = ".merlanto-" + std::string(purpose) + "-" +
                                 std::to_string(::getpid()) + "-" + std::to_string(random());
        FileDescriptor fd(
            ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (fd.isOpen()) {
            if (::unlink(name.c_str()) != 0) stopWithSystemError(errno, "create", name);
            return fd;
        }
        if (errno != EEXIST || attempt == 100) stopWithSystemError(errno, "create", name);
    }
}

void appendToFile(const std::string& path, std::string_view bytes) {
    FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666));
    if (!fd.isOpen()) stopWithSystemError(errno, "open", path);
    checkWrite(writeAll(fd.get(), bytes), path);
    checkWrite(syncData(fd.get()), path);
    if (const int failure = fd.close(); failure != 0) stopWithSystemError(failure, "close", path);
}

}  // namespace merlanto
