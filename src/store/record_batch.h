// Many new records appended to a record file in one go, for the import: written at the end of
// the whole records (over a torn fragment, as every append) in large blocks, under the file's
// exclusive lock from the first to the last. The file ends up holding all of the batch or none
// of it: a failure cuts it back at once, and after a crash the next write to it does
// (batch_append.h).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "store/batch_append.h"
#include "store/record_file.h"

namespace merlanto {

// A digest of records' bytes in order (64-bit FNV-1a): what tells a batch already appended from
// one that is not, without keeping the batch.
class RecordsDigest {
  public:
    void add(std::span<const std::uint8_t> bytes) {
        for (const std::uint8_t byte : bytes) {
            value_ ^= byte;
            value_ *= 0x100000001b3ULL;
        }
    }
    std::uint64_t value() const { return value_; }

  private:
    std::uint64_t value_ = 0xcbf29ce484222325ULL;
};

// The number of the first of the file's last `count` whole records when their bytes have the
// digest given (a batch of those records is at the file's end already), or nothing. Read as
// every reading of the file is: a missing file has no records.
std::optional<std::int64_t> recordsAtEnd(std::string_view fileName, std::size_t recordSize,
                                         std::int64_t count, std::uint64_t digest);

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
    {
        BatchAppend append(file);
        batch.firstRecord = append.firstRecord();
        std::vector<std::uint8_t> block;
        block.reserve(blockRecords * Record::size);
        Record record{};
        for (;;) {
            const bool more = next(record);
            if (more) {
                const auto bytes = record.encode();
                block.insert(block.end(), bytes.begin(), bytes.end());
                ++batch.records;
            }
            if (block.size() >= blockRecords * Record::size || (!more && !block.empty())) {
                append.write(std::span<const std::uint8_t>(block));
                block.clear();
            }
            if (!more) break;
        }
        append.finish();
    }
    file.close();
    return batch;
}

}  // namespace merlanto
