// Record files for behaviour tests: write a list of records as a file holds them, and read a
// file back as records, through the record codecs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <vector>

#include "support/test_folder.h"

namespace merlanto::test {

template <class Record>
void writeRecords(const std::filesystem::path& file, const std::vector<Record>& records) {
    std::vector<std::uint8_t> bytes;
    for (const Record& record : records) {
        const auto encoded = record.encode();
        bytes.insert(bytes.end(), encoded.begin(), encoded.end());
    }
    writeFileBytes(file, bytes);
}

template <class Record>
std::vector<Record> readRecords(const std::filesystem::path& file) {
    const std::vector<std::uint8_t> bytes = readFileBytes(file);
    if (bytes.size() % Record::size != 0) throw std::runtime_error("not whole records");
    std::vector<Record> records(bytes.size() / Record::size);
    for (std::size_t i = 0; i < records.size(); ++i) {
        records[i].decode(std::span<const std::uint8_t, Record::size>(
            bytes.data() + i * Record::size, Record::size));
    }
    return records;
}

}  // namespace merlanto::test
