/*
 * Reads, replaces and extends plain files through descriptors, turning a failed system call into a
 * stop that names the operation and the path. Input comes in blocks straight from the descriptor,
 * and a source that cannot be rewound is first copied into a nameless scratch file. Output gathers
 * in a buffer that goes out in large blocks, and it is complete only after commit(), which sends
 * the remainder before the file is renamed or closed. Lines are added under an exclusive lock that
 * covers measuring the file, writing, syncing and cutting back.
 */
#include "store/text_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <random>
#include <span>
#include <vector>

#include "store/error_numbers.h"
#include "store/file_lock.h"

namespace merlanto {

namespace {

// A threshold, not a limit: 200 KiB waiting plus a write of 100 KiB goes out as one block of 300
// KiB.
constexpr std::size_t outputBlockSize = std::size_t{256} * 1024;

// A write or a flush that failed (its errno value, 0 when it succeeded) is the stop of a failed
// write of `path`.
void checkWrite(int failure, const std::string& path) {
    if (failure != 0) stopWithSystemError(failure, "write", path);
}

// The opened file, or the stop "<operation> <path>" with the failure's number.
FileDescriptor openedOrStop(OpenedFile file, std::string_view operation, const std::string& path) {
    // The variant holds either a descriptor or an errno value, so the stop must not return:
    // std::get below would throw on a failure.
    if (const int* failure = std::get_if<int>(&file))
        stopWithSystemError(*failure, operation, path);
    return std::move(std::get<FileDescriptor>(file));
}

}  // namespace

// fd_ is declared before path_ and so is initialised first; the open still sees the path before it
// is moved away.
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

InputFile InputFile::openToReadAgain(const std::string& path) {
    const bool standardInput = path == "-";
    std::optional<InputFile> given;
    if (standardInput) {
        // The InputFile gets a duplicate to own, so closing it leaves descriptor 0 open.
        const int copy = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
        if (copy < 0) stopWithSystemError(errno, "read", "<stdin>");
        given.emplace(InputFile(FileDescriptor(copy), "<stdin>"));
    } else {
        given.emplace(InputFile(
            openedOrStop(openShopFile(path, FileAccess::readStream), "open", path), path));
    }
    struct stat status {};
    if (::fstat(given->fd_.get(), &status) != 0) stopWithSystemError(errno, "read", given->path_);
    // A folder is told as the reading of it fails.
    if (S_ISREG(status.st_mode) || S_ISDIR(status.st_mode)) return std::move(*given);
    // The copy carries the source's name, so a later read error names what the user gave and not
    // the scratch file.
    InputFile copy(createScratchFile("input"), given->path_);
    std::vector<char> block(std::size_t{256} * 1024);
    for (;;) {
        const std::size_t count = given->read(block.data(), block.size());
        if (count == 0) break;
        checkWrite(writeAll(copy.fd_.get(), std::string_view(block.data(), count)),
                   "a copy of " + copy.path_);
    }
    // Writing left the offset at the end, where the first read would return 0 and look like an
    // empty file.
    copy.rewind();
    return copy;
}

std::size_t InputFile::read(char* buffer, std::size_t capacity) {
    for (;;) {
        // A count below the capacity is passed on as it is and does not mean the end; only 0 does.
        // A read interrupted by a signal is tried again.
        const ssize_t count = ::read(fd_.get(), buffer, capacity);
        if (count >= 0) return static_cast<std::size_t>(count);
        if (errno != EINTR) stopWithSystemError(errno, "read", path_);
    }
}

void InputFile::rewind() {
    if (::lseek(fd_.get(), 0, SEEK_SET) != 0) stopWithSystemError(errno, "seek", path_);
}

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
    // Exactly one of file_ and through_ is set from here on, and fd() and commit() choose by
    // whether file_ holds a value.
    std::variant<OutputPlace, int> place = outputPlace(path_);
    if (const int* failure = std::get_if<int>(&place))
        stopWithSystemError(*failure, "create", path_);
    OutputPlace& where = std::get<OutputPlace>(place);
    if (where.through.isOpen()) {
        through_ = std::move(where.through);
    } else {
        file_.emplace(where.path);
    }
}

int OutputFile::fd() const {
    return file_ ? file_->fd() : through_.get();
}

void OutputFile::write(std::string_view bytes) {
    buffer_ += bytes;
    if (buffer_.size() >= outputBlockSize) flushBuffer();
}

void OutputFile::flushBuffer() {
    // The buffer is emptied only after the whole block was written.
    checkWrite(writeAll(fd(), buffer_), path_);
    buffer_.clear();
}

void OutputFile::commit() {
    // Must come first: what is still below the block size has not reached the descriptor, and the
    // rename would publish a file without its end.
    flushBuffer();
    if (file_) {
        file_->commit();
    } else if (const int failure = through_.close(); failure != 0) {
        stopWithSystemError(failure, "close", path_);
    }
}

// Here path_ is declared first, so the open has to use the member; the parameter is already moved
// from.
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
    // Starting as a line end lets an empty file take its first line with nothing put before it.
    std::uint8_t last = '\n';
    if (lengthBefore > 0) {
        readAt(fd_.get(), lengthBefore - 1, std::span<std::uint8_t>(&last, 1), path_);
    }
    // The end of a line a crash cut short, so that the new line stays a line of its own.
    if (last != '\n') text += '\n';
    text += line;
    // The line end that may be missing and the new line go out as one text, so the cut below
    // removes both. With 120 bytes before and a disk that fills after 15 more, the file returns to
    // 120.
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

FileDescriptor createScratchFile(std::string_view purpose) {
    std::random_device random;
    for (int attempt = 0;; ++attempt) {
        const std::string name = ".merlanto-" + std::string(purpose) + "-" +
                                 std::to_string(::getpid()) + "-" + std::to_string(random());
        FileDescriptor fd(
            ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (fd.isOpen()) {
            // With the name gone, the file lives until its last descriptor is closed, and the
            // system then frees its space.
            if (::unlink(name.c_str()) != 0) stopWithSystemError(errno, "create", name);
            return fd;
        }
        // Only a name already taken is worth another random number. Attempts count from 0 to 100,
        // so the 101st taken name stops as well.
        if (errno != EEXIST || attempt == 100) stopWithSystemError(errno, "create", name);
    }
}

}  // namespace merlanto
