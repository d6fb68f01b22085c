// A file of fixed-size records over a POSIX file descriptor, bound to a file name and a record
// size. Positions count bytes, are 64-bit and always move by whole records. Sequential reads go
// through a block buffer, so a scan of a large file runs at page-cache speed in bounded memory;
// writes put exactly one record's bytes at the position and reach the disk before returning.
// Every failure is the I/O-error stop (see error_numbers.h for the numbers).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "store/file_descriptor.h"

namespace merlanto {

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

    RecordFile(RecordFile&&) noexcept = default;
    RecordFile& operator=(RecordFile&&) noexcept = default;
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;
    ~RecordFile() = default;  // an open file is closed by its descriptor's owner

    // Closes the file; afterwards every operation fails with 103.
    void close();
    bool isOpen() const { return fd_.isOpen(); }

    // True when the position is at or beyond the file's length.
    bool atEnd() const;
    // True when one whole record lies at the position. A scan ends when this is false, so a
    // trailing fragment of a torn write counts as the end of the file.
    bool wholeRecordAhead() const;

    // Reads the record at the position and advances by one record; the bytes stay valid until
    // the next operation on this file. Fewer bytes than a record left is error 100.
    std::span<const std::uint8_t> readNext();
    template <class Record>
    void readNext(Record& buffer) {
        checkRecordSize(Record::size);
        buffer.decode(readNext().template first<Record::size>());
    }

    // Writes one record (or several whole ones) at the position, extending the file at its end,
    // flushes it to the disk and advances past it.
    void writeRecord(std::span<const std::uint8_t> record);
    template <class Record>
    void writeRecord(const Record& buffer) {
        checkRecordSize(Record::size);
        writeRecord(std::span<const std::uint8_t>(buffer.encode()));
    }

    // Moves to record k (byte k x record size).
    void seekRecord(std::int64_t k);
    // The position in records, rounded down.
    std::int64_t recordPosition() const;
    // The file's length in whole records, a trailing fragment not counted.
    std::int64_t sizeInRecords() const;

    std::size_t recordSize() const { return recordSize_; }
    const std::string& fileName() const { return fileName_; }

  private:
    RecordFile(FileDescriptor fd, std::string fileName, std::size_t recordSize,
               std::int64_t length);
    void checkOpen(std::string_view operation) const;
    void checkRecordSize(std::size_t size) const;
    void fillBuffer();

    FileDescriptor fd_;
    std::string fileName_;
    std::size_t recordSize_ = 0;
    // The file's length, taken when it is opened and kept up to date by its own writes: while
    // the program runs it is the only user of the shop's files.
    std::int64_t length_ = 0;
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

inline void closeRecordFile(RecordFile& file) {
    file.close();
}

}  // namespace merlanto
