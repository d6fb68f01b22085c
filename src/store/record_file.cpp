#include "store/record_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <stdexcept>

#include "store/error_numbers.h"
#include "store/file_lock.h"
#include "store/import_journal.h"
#include "store/shop_files.h"

namespace merlanto {

namespace {

// Large enough that a scan costs few system calls and locks (a shared lock and its release
// for each block), small enough to stay in the CPU's cache while its records are decoded.
constexpr std::size_t readBlockSize = std::size_t{512} * 1024;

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

}  // namespace

RecordFile::RecordFile(FileDescriptor fd, std::string fileName, std::size_t recordSize)
    : fd_(std::move(fd)), fileName_(std::move(fileName)), recordSize_(recordSize) {
    if (recordSize_ == 0) throw std::invalid_argument("a record file needs a record size");
}

RecordFile RecordFile::open(std::string_view fileName, std::size_t recordSize) {
    std::optional<RecordFile> file = openIfPresent(fileName, recordSize);
    if (!file) stopWithError(error_number::fileNotFound, "open", fileName);
    return std::move(*file);
}

std::variant<RecordFile, int> RecordFile::tryOpen(std::string_view fileName,
                                                  std::size_t recordSize) {
    std::string path(fileName);
    OpenedFile file = openShopFile(path, FileAccess::readWrite);
    if (const int* failure = std::get_if<int>(&file)) return *failure;
    return RecordFile(std::move(std::get<FileDescriptor>(file)), std::move(path), recordSize);
}

RecordFile RecordFile::openForReading(std::string_view fileName, std::size_t recordSize) {
    std::optional<RecordFile> file = openForReadingIfPresent(fileName, recordSize);
    if (!file) stopWithError(error_number::fileNotFound, "open", fileName);
    return std::move(*file);
}

std::optional<RecordFile> RecordFile::openForReadingIfPresent(std::string_view fileName,
                                                              std::size_t recordSize) {
    std::string path(fileName);
    OpenedFile file = openShopFile(path, FileAccess::read);
    if (const int* failure = std::get_if<int>(&file)) {
        if (*failure != ENOENT) stopWithSystemError(*failure, "open", fileName);
        const int number = missingFileNumber(path);
        if (number != error_number::fileNotFound) stopWithError(number, "open", fileName);
        return std::nullopt;
    }
    return RecordFile(std::move(std::get<FileDescriptor>(file)), std::move(path), recordSize);
}

std::optional<RecordFile> RecordFile::openIfPresent(std::string_view fileName,
                                                    std::size_t recordSize) {
    std::variant<RecordFile, int> opened = tryOpen(fileName, recordSize);
    if (RecordFile* file = std::get_if<RecordFile>(&opened)) return std::move(*file);
    const int failure = std::get<int>(opened);
    if (failure != ENOENT) stopWithSystemError(failure, "open", fileName);
    const int number = missingFileNumber(std::string(fileName));
    if (number != error_number::fileNotFound) stopWithError(number, "open", fileName);
    return std::nullopt;
}

RecordFile RecordFile::create(std::string_view fileName, std::size_t recordSize) {
    std::optional<RecordFile> file = createIfAbsent(fileName, recordSize);
    if (!file) stopWithSystemError(EEXIST, "create", fileName);
    return std::move(*file);
}

std::optional<RecordFile> RecordFile::createIfAbsent(std::string_view fileName,
                                                     std::size_t recordSize) {
    std::string path(fileName);
    // Never over a name already there: a create must never empty a file that holds the shop's
    // records.
    OpenedFile file = createShopFile(path, FileAccess::readWrite);
    if (const int* failure = std::get_if<int>(&file)) {
        if (*failure == EEXIST) return std::nullopt;
        stopWithSystemError(*failure, "create", fileName);
    }
    return RecordFile(std::move(std::get<FileDescriptor>(file)), std::move(path), recordSize);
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
    return position_ >= readableLength(currentLength("read"));
}

bool RecordFile::wholeRecordAhead() const {
    checkOpen("read");
    return position_ <=
           readableLength(currentLength("read")) - static_cast<std::int64_t>(recordSize_);
}

std::span<const std::uint8_t> RecordFile::readNext() {
    const std::span<const std::uint8_t> record = readNextIfWhole();
    if (record.empty()) stopWithError(error_number::readPastEnd, "read", fileName_);
    return record;
}

bool RecordFile::nextRecordBuffered() const {
    const auto size = static_cast<std::int64_t>(recordSize_);
    return position_ >= bufferStart_ &&
           position_ + size <= bufferStart_ + static_cast<std::int64_t>(bufferLength_);
}

std::span<const std::uint8_t> RecordFile::readNextIfWhole() {
    checkOpen("read");
    const auto size = static_cast<std::int64_t>(recordSize_);
    if (!nextRecordBuffered()) {
        fillBuffer();
        if (bufferLength_ < recordSize_) return {};
    }
    const auto offset = static_cast<std::size_t>(position_ - bufferStart_);
    position_ += size;
    return std::span<const std::uint8_t>(buffer_).subspan(offset, recordSize_);
}

void RecordFile::fillBuffer() {
    if (buffer_.empty()) buffer_.resize(std::max(readBlockSize, recordSize_));
    bufferStart_ = position_;
    bufferLength_ = 0;
    {
        // Writers hold the exclusive lock while they write, so no record in the block is half
        // written by another counter.
        const FileLock lock(fd_.get(), LockKind::shared, "read", fileName_, lockWatcher_);
        bufferLength_ = readBytesAt(bufferStart_, buffer_);
        const std::int64_t readable =
            readableLength(bufferStart_ + static_cast<std::int64_t>(bufferLength_));
        bufferLength_ =
            static_cast<std::size_t>(std::max<std::int64_t>(0, readable - bufferStart_));
    }
}

std::size_t RecordFile::readBytesAt(std::int64_t offset, std::span<std::uint8_t> bytes) const {
    return readAt(fd_.get(), offset, bytes, fileName_);
}

int RecordFile::writeBytesAt(std::int64_t offset, std::span<const std::uint8_t> bytes) const {
    // The whole record goes in one write.
    return writeAt(fd_.get(), offset, bytes);
}

int RecordFile::flushToDisk() const {
    return syncData(fd_.get());
}

void RecordFile::undoUnfinishedImport(bool lockHeld) const {
    merlanto::undoUnfinishedImport(fd_.get(), fileName_, lockHeld);
}

std::int64_t RecordFile::readableLength(std::int64_t length) const {
    // Under a lock, the note of an import is always that of one that died: a running import
    // holds the exclusive lock until its note is gone.
    const std::optional<ImportNote> note = unfinishedImport(fd_.get(), fileName_);
    return note ? std::min(length, note->batchStart()) : length;
}

std::int64_t RecordFile::currentLength(std::string_view operation) const {
    struct stat status {};
    if (::fstat(fd_.get(), &status) != 0) stopWithSystemError(errno, operation, fileName_);
    return static_cast<std::int64_t>(status.st_size);
}

void RecordFile::writeRecord(std::span<const std::uint8_t> record) {
    checkOpen("write");
    checkRecordSize(record.size());
    // What was read ahead may now be stale; the next read fetches it again.
    bufferLength_ = 0;
    {
        const FileLock lock(fd_.get(), LockKind::exclusive, "write", fileName_, lockWatcher_);
        undoUnfinishedImport(lock.held());
        int failure = writeBytesAt(position_, record);
        if (failure == 0) failure = flushToDisk();
        if (failure != 0) stopWithSystemError(failure, "write", fileName_);
    }
    position_ += static_cast<std::int64_t>(record.size());
}

void RecordFile::append(std::span<const std::uint8_t> record) {
    checkOpen("write");
    checkRecordSize(record.size());
    bufferLength_ = 0;
    const auto size = static_cast<std::int64_t>(recordSize_);
    const FileLock lock(fd_.get(), LockKind::exclusive, "write", fileName_, lockWatcher_);
    undoUnfinishedImport(lock.held());
    // The length now, under the lock: another counter may have appended since the open.
    const std::int64_t lengthBefore = currentLength("write");
    const std::int64_t start = lengthBefore / size * size;
    int failure = writeBytesAt(start, record);
    if (failure == 0) failure = flushToDisk();
    if (failure != 0) {
        // The write's error is the one to report. Should the cut fail as well, what stays is a
        // torn tail, which scans pass over and the next append replaces.
        [[maybe_unused]] const int cut = ::ftruncate(fd_.get(), static_cast<off_t>(lengthBefore));
        stopWithSystemError(failure, "write", fileName_);
    }
    position_ = start + size;
}

bool RecordFile::rewriteIfUnchanged(std::int64_t k, std::span<const std::uint8_t> asRead,
                                    std::span<const std::uint8_t> record) {
    checkOpen("write");
    checkRecordSize(asRead.size());
    checkRecordSize(record.size());
    seekRecord(k);
    bufferLength_ = 0;
    bool unchanged = false;
    {
        const FileLock lock(fd_.get(), LockKind::exclusive, "write", fileName_, lockWatcher_);
        // A record of an import that died is gone once undone, and so not unchanged.
        undoUnfinishedImport(lock.held());
        std::vector<std::uint8_t> now(recordSize_);
        unchanged = readBytesAt(position_, now) == recordSize_ &&
                    std::equal(now.begin(), now.end(), asRead.begin());
        if (unchanged) {
            int failure = writeBytesAt(position_, record);
            if (failure == 0) failure = flushToDisk();
            if (failure != 0) {
                // Neither the screen nor the history will ever confirm the change, so the file
                // gets back the record as it was read, as far as the disk still lets it.
                if (writeBytesAt(position_, asRead) == 0) {
                    [[maybe_unused]] const int flushed = flushToDisk();
                }
                stopWithSystemError(failure, "write", fileName_);
            }
        }
    }
    position_ += static_cast<std::int64_t>(recordSize_);
    return unchanged;
}

void RecordFile::removeAllRecords() {
    checkOpen("write");
    bufferLength_ = 0;
    {
        const FileLock lock(fd_.get(), LockKind::exclusive, "write", fileName_, lockWatcher_);
        undoUnfinishedImport(lock.held());
        if (::ftruncate(fd_.get(), 0) != 0) stopWithSystemError(errno, "write", fileName_);
        if (const int failure = flushToDisk(); failure != 0) {
            stopWithSystemError(failure, "write", fileName_);
        }
    }
    position_ = 0;
}

bool RecordFile::locksWork() {
    checkOpen("read");
    const FileLock lock(fd_.get(), LockKind::shared, "read", fileName_, lockWatcher_);
    return lock.held();
}

RecordFile::Tail RecordFile::tail() {
    checkOpen("size");
    const FileLock lock(fd_.get(), LockKind::shared, "read", fileName_, lockWatcher_);
    return tailAsItIs();
}

RecordFile::Tail RecordFile::tailAsItIs() const {
    const std::int64_t length = currentLength("size");
    const auto size = static_cast<std::int64_t>(recordSize_);
    Tail tail;
    const std::optional<ImportNote> note = unfinishedImport(fd_.get(), fileName_);
    if (note && length >= note->batchStart()) {
        // Undoing the import brings back the torn write the import wrote over.
        tail.unfinishedImportBytes = length - note->batchStart();
        tail.fragmentBytes = note->lengthBefore % size;
        return tail;
    }
    tail.fragmentBytes = length % size;
    return tail;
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
    return readableLength(currentLength("size")) / static_cast<std::int64_t>(recordSize_);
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
