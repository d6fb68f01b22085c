// A file of fixed-size records over a POSIX file descriptor, bound to a file name and a record
// size. Positions count bytes, are 64-bit and always move by whole records. Sequential reads go
// through a block buffer, so a scan of a large file runs at page-cache speed in bounded memory;
// writes put exactly one record's bytes at the position and reach the disk before returning.
// Another counter may use the same file meanwhile: each block read holds a shared lock and each
// write an exclusive one, for that moment only (file_lock.h). An import that died half-way is
// hidden from reads and undone by the next write (import_journal.h). Every failure is the
// I/O-error stop (see error_numbers.h for the numbers).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "store/file_descriptor.h"

namespace merlanto {

struct RepairedEnd;
class LockWatcher;

class RecordFile {
  public:
    // Opens an existing file for reading and writing at record 0. Fails with the system's
    // number (2 when the file is missing).
    static RecordFile open(std::string_view fileName, std::size_t recordSize);
    // As open, but a missing file (and only that) gives nothing instead of the stop.
    static std::optional<RecordFile> openIfPresent(std::string_view fileName,
                                                   std::size_t recordSize);
    // Creates a new, empty file and opens it. A file of that name that already exists is never
    // truncated: creating over it fails with 5.
    static RecordFile create(std::string_view fileName, std::size_t recordSize);
    // As create, but nothing when a file of that name is already there (another counter may
    // have created it since it was found missing).
    static std::optional<RecordFile> createIfAbsent(std::string_view fileName,
                                                    std::size_t recordSize);
    // Opens as open does, or gives the errno value of the failed open instead of the stop.
    static std::variant<RecordFile, int> tryOpen(std::string_view fileName, std::size_t recordSize);
    // Opens an existing file for reading only, so that a file or a folder the user may only
    // read can be read; a missing file is error 2. Every write to it fails.
    static RecordFile openForReading(std::string_view fileName, std::size_t recordSize);
    // As openForReading, but a missing file (and only that) gives nothing instead of the stop.
    static std::optional<RecordFile> openForReadingIfPresent(std::string_view fileName,
                                                             std::size_t recordSize);

    RecordFile(RecordFile&&) noexcept = default;
    RecordFile& operator=(RecordFile&&) noexcept = default;
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;
    ~RecordFile() = default;  // an open file is closed by its descriptor's owner

    // From now on this file's locks wait through the watcher (file_lock.h); nullptr: they block.
    void watchLockWaits(LockWatcher* watcher) { lockWatcher_ = watcher; }

    // Closes the file; afterwards every operation fails with 103.
    void close();
    bool isOpen() const { return fd_.isOpen(); }

    // True when the position is at or beyond the length reads go by, as the file stands now.
    bool atEnd() const;
    // True when one whole record lies at the position, as the file stands now.
    bool wholeRecordAhead() const;

    // Reads the record at the position when one whole record lies there now and advances by one
    // record; gives no bytes at the end of the file or before a trailing fragment of a torn
    // write. The file may have grown or shrunk at another counter since it was opened: a scan
    // goes by what each block read finds. The bytes stay valid until the next operation.
    std::span<const std::uint8_t> readNextIfWhole();
    // Whether the record at the position is in the block read last, so that readNextIfWhole
    // gives it without reading the file again (and the bytes it gave before stay valid).
    bool nextRecordBuffered() const;

    // Reads the record at the position and advances by one record; the bytes stay valid until
    // the next operation on this file. Fewer bytes than a record left is error 100.
    std::span<const std::uint8_t> readNext();
    template <class Record>
    void readNext(Record& buffer) {
        checkRecordSize(Record::size);
        buffer.decode(readNext().template first<Record::size>());
    }

    // Writes one record at the position, extending the file at its end, flushes it to the disk
    // and advances past it.
    void writeRecord(std::span<const std::uint8_t> record);
    template <class Record>
    void writeRecord(const Record& buffer) {
        checkRecordSize(Record::size);
        writeRecord(std::span<const std::uint8_t>(buffer.encode()));
    }

    // Writes the record as the new last one: after the whole records the file holds at this
    // moment (a trailing fragment is overwritten), flushed, and the position after it. A write
    // that fails part-way (a full disk) cuts the file back to its length before, so no part of
    // the record stays, then stops.
    void append(std::span<const std::uint8_t> record);
    template <class Record>
    void append(const Record& buffer) {
        checkRecordSize(Record::size);
        append(std::span<const std::uint8_t>(buffer.encode()));
    }

    // Writes `record` over record k, flushed, only while record k still holds the bytes
    // `asRead`; true when it was written. False when another counter has changed that record
    // since it was read: nothing is written. The position is after record k either way.
    bool rewriteIfUnchanged(std::int64_t k, std::span<const std::uint8_t> asRead,
                            std::span<const std::uint8_t> record);

    // Removes every record at once, keeping the file itself (and so its permissions), flushed.
    void removeAllRecords();

    // Whether the disk under this file takes record locks.
    bool locksWork();

    // What lies past the records a scan sees, as the file stands now.
    struct Tail {
        // Bytes after the last whole record: what a torn write left.
        std::int64_t fragmentBytes = 0;
        // Bytes an import that died half-way left, which the next write removes.
        std::int64_t unfinishedImportBytes = 0;
    };
    Tail tail();

    // Moves to record k (byte k x record size).
    void seekRecord(std::int64_t k);
    // The position in records, rounded down.
    std::int64_t recordPosition() const;
    // The file's length in whole records as it stands now, a trailing fragment and what an
    // import that died left not counted.
    std::int64_t sizeInRecords() const;

    std::size_t recordSize() const { return recordSize_; }
    const std::string& fileName() const { return fileName_; }

  private:
    friend class BatchAppend;
    friend RepairedEnd repairFileEnd(RecordFile& file, const std::string& copyName);

    RecordFile(FileDescriptor fd, std::string fileName, std::size_t recordSize);
    void checkOpen(std::string_view operation) const;
    void checkRecordSize(std::size_t size) const;
    void fillBuffer();
    std::int64_t currentLength(std::string_view operation) const;
    // Reads up to bytes.size() bytes at the offset, fewer only at the end of the file.
    std::size_t readBytesAt(std::int64_t offset, std::span<std::uint8_t> bytes) const;
    // These give the errno value of a failure, or 0 when they succeeded (file_descriptor.h).
    int writeBytesAt(std::int64_t offset, std::span<const std::uint8_t> bytes) const;
    int flushToDisk() const;
    // Under the exclusive lock, before any write: puts back what an import that died left.
    void undoUnfinishedImport(bool lockHeld) const;
    // The length reads go by: the file's, or where an import that died began.
    std::int64_t readableLength(std::int64_t length) const;
    // tail() for a caller that holds a lock already: a second lock of this open file would
    // replace that one.
    Tail tailAsItIs() const;

    FileDescriptor fd_;
    std::string fileName_;
    std::size_t recordSize_ = 0;
    LockWatcher* lockWatcher_ = nullptr;
    std::int64_t position_ = 0;
    // Bytes of the file from bufferStart_ on, as read last; dropped by every write.
    std::vector<std::uint8_t> buffer_;
    std::int64_t bufferStart_ = 0;
    std::size_t bufferLength_ = 0;
};

inline RecordFile openRecordFile(std::string_view fileName, std::size_t recordSize) {
    return RecordFile::open(fileName, recordSize);
}

inline RecordFile createRecordFile(std::string_view fileName, std::size_t recordSize) {
    return RecordFile::create(fileName, recordSize);
}

}  // namespace merlanto
