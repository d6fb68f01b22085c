// A whole record file read from the first record to the last, for the exports and the check:
// through the same scan the counter uses, each record in a buffer of its own (the counter's
// buffers are left alone), with what lies after the last whole record measured.
#pragma once

#include <cstdint>
#include <string_view>

#include "store/file_steps.h"

namespace merlanto {

struct FileReading {
    std::int64_t records = 0;
    // Bytes after the last whole record: what a torn write left. A scan never reads them.
    std::int64_t trailingBytes = 0;
};

// The bytes of the file past its last whole record, as the file stands now.
std::int64_t trailingFragmentBytes(std::string_view fileName, std::size_t recordSize);

// Calls action(record, number) for each whole record, numbers from 0.
template <class Record, class Action>
FileReading readEveryRecord(std::string_view fileName, Action&& action) {
    Record buffer{};
    FileReading reading;
    scanRecords(fileName, buffer, [&](RecordScan<Record>&) {
        action(static_cast<const Record&>(buffer), reading.records++);
        return ScanStep::next;
    });
    reading.trailingBytes = trailingFragmentBytes(fileName, Record::size);
    return reading;
}

}  // namespace merlanto
