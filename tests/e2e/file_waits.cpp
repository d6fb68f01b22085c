/*
 * Polls a file's length up to 250 times, 20 ms apart; a failed query, such as for a missing file,
 * counts as not there yet.
 */
#include "e2e/file_waits.h"

#include <chrono>
#include <system_error>
#include <thread>

namespace merlanto::test {

bool fileLengthBecomes(const std::filesystem::path& file, std::uintmax_t length) {
    for (int attempt = 0; attempt < 250; ++attempt) {
        std::error_code error;
        if (std::filesystem::file_size(file, error) == length && !error) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

}  // namespace merlanto::test
