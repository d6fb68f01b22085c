/*
 * Tells from a file's size alone, with no lock, how many bytes follow its last whole record: 1050
 * bytes of 100-byte records give 50.
 */
#include "store/record_reading.h"

#include <filesystem>
#include <system_error>

#include "store/error_numbers.h"

namespace merlanto {

std::int64_t trailingFragmentBytes(std::string_view fileName, std::size_t recordSize) {
    std::error_code failure;
    const auto length = std::filesystem::file_size(std::filesystem::path(fileName), failure);
    if (failure) stopWithSystemError(failure.value(), "size", fileName);
    return static_cast<std::int64_t>(length % recordSize);
}

}  // namespace merlanto
