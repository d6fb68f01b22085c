// A whole record file read from the first record to the last, for the exports and the check:
// opened for reading only (a shop the user may only read can be exported and checked, and
// nothing here can change a record file), block by block under the same short locks as the
// counter's scan, each record in a buffer of its own (the counter's buffers are left alone),
// with what lies after the last whole record measured. A missing file reads as an empty one, as
// the counter creates it empty at its next start.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "store/record_file.h"

namespace merlanto {

struct FileReading {
    std::int64_t records = 0;
    // Bytes after the last whole record: what a torn write left. A scan never reads them.
    std::int64_t trailingBytes = 0;
    // Bytes an import that died half-way left after the records; not read either.
    std::int64_t unfinishedImportBytes = 0;
    // The file is not there (nothing else was read).
    bool missing = false;
};

// Calls action(record, number) for each whole record, numbers from 0.
template <class Record, class Action>
FileReading readEveryRecord(std::string_view fileName, Action&& action) {
    std::optional<RecordFile> opened = RecordFile::openForReadingIfPresent(fileName, Record::size);
    FileReading reading;
    if (!opened) {
        reading.missing = true;
        return reading;
    }
    RecordFile& file = *opened;
    Record buffer{};
    for (;;) {
        const std::span<const std::uint8_t> bytes = file.readNextIfWhole();
        if (bytes.empty()) break;
        buffer.decode(bytes.template first<Record::size>());
        action(static_cast<const Record&>(buffer), reading.records++);
    }
    const RecordFile::Tail tail = file.tail();
    reading.trailingBytes = tail.fragmentBytes;
    reading.unfinishedImportBytes = tail.unfinishedImportBytes;
    file.close();
    return reading;
}

}  // namespace merlanto
