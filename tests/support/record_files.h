// Record files for behaviour tests: the bytes a list of records makes in a file, a list of
// records written as a file holds them, a file read back as records, through the record codecs;
// and where two versions of a file differ.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <span>
#include <stdexcept>
#include <utility>
#include <vector>

#include "support/test_folder.h"

namespace merlanto::test {

template <class Record>
std::vector<std::uint8_t> bytesOf(const std::vector<Record>& records) {
    std::vector<std::uint8_t> bytes;
    for (const Record& record : records) {
        const auto encoded = record.encode();
        bytes.insert(bytes.end(), encoded.begin(), encoded.end());
    }
    return bytes;
}

template <class Record>
std::vector<std::uint8_t> bytesOf(std::initializer_list<Record> records) {
    return bytesOf(std::vector<Record>(records));
}

template <class Record>
void writeRecords(const std::filesystem::path& file, const std::vector<Record>& records) {
    writeFileBytes(file, bytesOf(records));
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

// Byte offsets in which two versions of a file differ, as [first, last) ranges.
std::vector<std::pair<std::size_t, std::size_t>> differingRanges(
    const std::vector<std::uint8_t>& before, const std::vector<std::uint8_t>& after);

}  // namespace merlanto::test
