// Record bytes written field by field at the offsets of the file layouts without the record
// codecs, so a codec fault cannot hide in its own fixture: the fields themselves, one record of
// each kind with a distinct value in every field for the store tests, and file byte helpers.
// The records of the command tests are built by record_builders.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

namespace merlanto::test {

using Bytes = std::vector<std::uint8_t>;

void putInt32(Bytes& bytes, std::size_t offset, std::int32_t value);
void putInt16(Bytes& bytes, std::size_t offset, std::int16_t value);
// A counted text: length byte, the text, then `remnant` in every byte up to the capacity.
void putText(Bytes& bytes, std::size_t offset, std::size_t capacity, std::string_view text,
             std::uint8_t remnant = 0);

// One record of each kind with a distinct value in every field. With remnant != 0 the bytes
// past each text's length carry that byte, as records written after longer texts do.
Bytes movieFixture(std::int32_t code, std::uint8_t remnant = 0);
Bytes gameFixture(std::int16_t code, std::uint8_t remnant = 0);
Bytes memberFixture(std::int32_t code, std::uint8_t remnant = 0);

// The records one after the other, as a file holds them.
Bytes joined(const std::vector<Bytes>& records);

// Writes bytes into an existing file at an offset, leaving the rest of it as it is.
void patchFileBytes(const std::filesystem::path& file, std::uint64_t offset, const Bytes& bytes);

// How many file descriptors this process has open.
int openDescriptorCount();

}  // namespace merlanto::test
