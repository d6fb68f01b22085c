#include "store/text_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <span>

#include "store/error_numbers.h"
#include "store/file_lock.h"

namespace merlanto {

namespace {

constexpr std::size_t outputBlockSize = std::size_t{256} * 1024;

// A write or a flush that failed (its errno value, 0 when it succeeded) is the stop of a failed
// write of `path`.
void checkWrite(int failure, const std::string& path) {
    if (failure != 0) stopWithSystemError(failure, "write", path);
}

// The opened file, or the stop "<operation> <path>" with the failure's number.
FileDescriptor openedOrStop(OpenedFile file, std::string_view operation, const std::string& path) {
    if (const int* failure = std::get_if<int>(&file))
        stopWithSystemError(*failure, operation, path);
    return std::move(std::get<FileDescriptor>(file));
}

}  // namespace

InputFile::InputFile(std::string path)
    : fd_(openedOrStop(openShopFile(path, FileAccess::read), "open", path)),
      path_(std::move(path)) {}

InputFile::InputFile(FileDescriptor fd, std::string path)
    : fd_(std::move(fd)), path_(std::move(path)) {}

std::optional<InputFile> InputFile::openIfPresent(std::string path) {
    OpenedFile file = openShopFile(path, FileAccess::read);
    if (const int* failure = std::get_if<int>(&file); failure && *failure == ENOENT) {
        return std::nullopt;
    }
    FileDescriptor fd = openedOrStop(std::move(file), "open", path);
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

OutputFile::OutputFile(std::string path) : file_(std::move(path)) {}

void OutputFile::write(std::string_view bytes) {
    buffer_ += bytes;
    if (buffer_.size() >= outputBlockSize) flushBuffer();
}

void OutputFile::flushBuffer() {
    checkWrite(writeAll(file_.fd(), buffer_), file_.path());
    buffer_.clear();
}

void OutputFile::commit() {
    flushBuffer();
    file_.commit();
}

LineFile::LineFile(std::string path)
    : path_(std::move(path)),
      fd_(openedOrStop(openOrCreateShopFile(path_, FileAccess::append), "open", path_)) {}

LineFile::LineFile(std::string path, FileDescriptor fd)
    : path_(std::move(path)), fd_(std::move(fd)) {}

std::optional<LineFile> LineFile::openIfPresent(std::string path) {
    OpenedFile file = openShopFile(path, FileAccess::append);
    if (const int* failure = std::get_if<int>(&file); failure && *failure == ENOENT) {
        return std::nullopt;
    }
    FileDescriptor fd = openedOrStop(std::move(file), "open", path);
    return LineFile(std::move(path), std::move(fd));
}

void LineFile::append(std::string_view line) {
    // Under the lock no other counter's line goes in between, so the length before is the one
    // to cut back to.
    const FileLock lock(fd_.get(), LockKind::exclusive, "write", path_);
    struct stat status {};
    if (::fstat(fd_.get(), &status) != 0) stopWithSystemError(errno, "write", path_);
    const auto lengthBefore = static_cast<std::int64_t>(status.st_size);
    std::string text;
    std::uint8_t last = '\n';
    if (lengthBefore > 0) {
        readAt(fd_.get(), lengthBefore - 1, std::span<std::uint8_t>(&last, 1), path_);
    }
    // The end of a line a crash cut short, so that the new line stays a line of its own.
    if (last != '\n') text += '\n';
    text += line;
    int failure = writeAll(fd_.get(), text);
    if (failure == 0) failure = syncData(fd_.get());
    if (failure != 0) {
        // The write's error is the one to report. Should the cut fail as well, the next line
        // still starts on a line of its own.
        [[maybe_unused]] const int cut = ::ftruncate(fd_.get(), static_cast<off_t>(lengthBefore));
        stopWithSystemError(failure, "write", path_);
    }
}

void LineFile::close() {
    if (const int failure = fd_.close(); failure != 0) stopWithSystemError(failure, "close", path_);
}

}  // namespace merlanto
