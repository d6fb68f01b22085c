// Many new records appended to a record file in one go, for the import: written at the end of
// the whole records (over a torn fragment, as every append), in large blocks, each on the disk
// before the next. When a write fails the file is cut back to the records it had, so a failed
// batch leaves none of its records behind.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "store/record_file.h"
#include "store/record_repair.h"

namespace merlanto {

struct AppendedBatch {
    std::int64_t firstRecord = 0;  // number of the first new record
    std::int64_t records = 0;
};

// Appends every record that next(record) gives until it answers false.
template <class Record, class Next>
AppendedBatch appendBatch(std::string_view fileName, Next&& next) {
    constexpr std::size_t blockRecords = (1024 * 1024) / Record::size;
    RecordFile file = openRecordFile(fileName, Record::size);
    AppendedBatch batch;
    batch.firstRecord = file.sizeInRecords();
    file.seekRecord(batch.firstRecord);
    std::vector<std::uint8_t> block;
    block.reserve(blockRecords * Record::size);
    Record record{};
    try {
        for (;;) {
            const bool more = next(record);
            if (more) {
                const auto bytes = record.encode();
                block.insert(block.end(), bytes.begin(), bytes.end());
                ++batch.records;
            }
            if (block.size() >= blockRecords * Record::size || (!more && !block.empty())) {
                file.writeRecord(std::span<const std::uint8_t>(block));
                block.clear();
            }
            if (!more) break;
        }
        file.close();
    } catch (...) {
        shortenToRecords(fileName, Record::size, batch.firstRecord);
        throw;
    }
    return batch;
}

}  // namespace merlanto
