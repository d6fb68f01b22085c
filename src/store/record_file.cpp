#include "store/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <stdexcept>

#include "store/error_numbers.h"

namespace merlanto {

namespace {

// Large enough that a scan costs few system calls, small enough to stay in the CPU cache
// while its records are decoded.
constexpr std::size_t readBlockSize = 128 * 1024;

constexpr int openFlags = O_RDWR | O_CLOEXEC;

// The system reports a missing folder on the way to a file like a missing file; the shop
// tells the two apart (path not found, file not found).
int missingFileNumber(const std::string& path) {
    const std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0) return error_number::fileNotFound;
    struct stat status {};
    const std::string folder = path.substr(0, slash);
    if (::stat(folder.c_str(), &status) != 0) return error_number::pathNotFound;
    return error_number::fileNotFound;
}

std::int64_t fileLength(int fd, std::string_view fileName) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) stopWithSystemError(errno, "open", fileName);
    return static_cast<std::int64_t>(status.st_size);
}

}  // namespace

RecordFile::RecordFile(FileDescriptor fd, std::string fileName, std::size_t recordSize,
                       std::int64_t length)
    : fd_(std::move(fd)), fileName_(std::move(fileName)), recordSize_(recordSize), length_(length) {
    if (recordSize_ == 0) throw std::invalid_argument("a record file needs a record size");
}

RecordFile RecordFile::open(std::string_view fileName, std::size_t recordSize) {
    std::optional<RecordFile> file = openIfPresent(fileName, recordSize);
    if (!file) stopWithError(error_number::fileNotFound, "open", fileName);
    return std::move(*file);
}

std::optional<RecordFile> RecordFile::openIfPresent(std::string_view fileName,
                                                    std::size_t recordSize) {
    std::string path(fileName);
    FileDescriptor fd(::open(path.c_str(), openFlags));
    if (!fd.isOpen()) {
        const int failure = errno;
        if (failure != ENOENT) stopWithSystemError(failure, "open", fileName);
        const int number = missingFileNumber(path);
        if (number != error_number::fileNotFound) stopWithError(number, "open", fileName);
        return std::nullopt;
    }
    const std::int64_t length = fileLength(fd.get(), fileName);
    return RecordFile(std::move(fd), std::move(path), recordSize, length);
}

RecordFile RecordFile::create(std::string_view fileName, std::size_t recordSize) {
    std::string path(fileName);
    // O_EXCL: a create must never empty a file that holds the shop's records.
    FileDescriptor fd(::open(path.c_str(), openFlags | O_CREAT | O_EXCL, 0666));
    if (!fd.isOpen()) stopWithSystemError(errno, "create", fileName);
    return RecordFile(std::move(fd), std::move(path), recordSize, 0);
}

void RecordFile::close() {
    checkOpen("close");
    buffer_ = {};
    bufferLength_ = 0;
    if (const int failure = fd_.close(); failure != 0) {
        stopWithSystemError(failure, "close", fileName_);
    }
}

bool RecordFile::atEnd() const {
    checkOpen("read");
    return position_ >= length_;
}

bool RecordFile::wholeRecordAhead() const {
    checkOpen("read");
    return position_ <= length_ - static_cast<std::int64_t>(recordSize_);
}

std::span<const std::uint8_t> RecordFile::readNext() {
    checkOpen("read");
    const auto size = static_cast<std::int64_t>(recordSize_);
    const bool buffered =
        position_ >= bufferStart_ &&
        position_ + size <= bufferStart_ + static_cast<std::int64_t>(bufferLength_);
    if (!buffered) {
        fillBuffer();
        if (bufferLength_ < recordSize_) {
            stopWithError(error_number::readPastEnd, "read", fileName_);
        }
    }
    const auto offset = static_cast<std::size_t>(position_ - bufferStart_);
    position_ += size;
    return std::span<const std::uint8_t>(buffer_).subspan(offset, recordSize_);
}

void RecordFile::fillBuffer() {
    if (buffer_.empty()) buffer_.resize(std::max(readBlockSize, recordSize_));
    bufferStart_ = position_;
    bufferLength_ = 0;
    while (bufferLength_ < buffer_.size()) {
        const ssize_t count =
            ::pread(fd_.get(), buffer_.data() + bufferLength_, buffer_.size() - bufferLength_,
                    static_cast<off_t>(bufferStart_ + static_cast<std::int64_t>(bufferLength_)));
        if (count < 0) {
            if (errno == EINTR) continue;
            const int failure = errno;
            bufferLength_ = 0;
            stopWithSystemError(failure, "read", fileName_);
        }
        if (count == 0) break;  // end of the file
        bufferLength_ += static_cast<std::size_t>(count);
    }
}

void RecordFile::writeRecord(std::span<const std::uint8_t> record) {
    checkOpen("write");
    // One record, or a block of whole records for an import.
    if (record.empty() || record.size() % recordSize_ != 0) checkRecordSize(record.size());
    // What was read ahead may now be stale; the next read fetches it again.
    bufferLength_ = 0;
    // The whole record goes in one write; the loop only finishes a write the system cut short
    // (then the rest fails with the real cause, such as a full disk).
    std::size_t written = 0;
    while (written < record.size()) {
        const ssize_t count =
            ::pwrite(fd_.get(), record.data() + written, record.size() - written,
                     static_cast<off_t>(position_ + static_cast<std::int64_t>(written)));
        if (count < 0) {
            if (errno == EINTR) continue;
            stopWithSystemError(errno, "write", fileName_);
        }
        if (count == 0) stopWithError(error_number::diskWriteError, "write", fileName_);
        written += static_cast<std::size_t>(count);
    }
    // A record reported as written must survive a power cut.
    while (::fdatasync(fd_.get()) != 0) {
        if (errno != EINTR) stopWithSystemError(errno, "write", fileName_);
    }
    position_ += static_cast<std::int64_t>(record.size());
    length_ = std::max(length_, position_);
}

void RecordFile::seekRecord(std::int64_t k) {
    checkOpen("seek");
    const auto size = static_cast<std::int64_t>(recordSize_);
    if (k < 0 || k > std::numeric_limits<std::int64_t>::max() / size) {
        stopWithError(error_number::badSeek, "seek", fileName_);
    }
    position_ = k * size;
}

std::int64_t RecordFile::recordPosition() const {
    checkOpen("seek");
    return position_ / static_cast<std::int64_t>(recordSize_);
}

std::int64_t RecordFile::sizeInRecords() const {
    checkOpen("size");
    return length_ / static_cast<std::int64_t>(recordSize_);
}

void RecordFile::checkOpen(std::string_view operation) const {
    if (!fd_.isOpen()) stopWithError(error_number::fileNotOpen, operation, fileName_);
}

void RecordFile::checkRecordSize(std::size_t size) const {
    if (size != recordSize_) {
        throw std::logic_error("record of " + std::to_string(size) + " bytes for " + fileName_ +
                               " of " + std::to_string(recordSize_) + "-byte records");
    }
}

}  // namespace merlanto
