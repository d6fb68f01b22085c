// Changes to a record file as a whole, outside the counter's steps: cutting it back to a
// number of whole records (an import given up half-way, a torn write removed on request), and
// a copy of a file kept before such a change.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace merlanto {

// Shortens the file to `records` whole records, flushed to the disk. A file already that
// short is left as it is.
void shortenToRecords(std::string_view fileName, std::size_t recordSize, std::int64_t records);

// Removes the bytes after the last whole record and returns how many there were (0: the file
// was left untouched).
std::int64_t removeTrailingFragment(std::string_view fileName, std::size_t recordSize);

// Copies the file to `copyName`, replacing an older copy only once the new one is complete.
void copyWholeFile(std::string_view fileName, const std::string& copyName);

}  // namespace merlanto
