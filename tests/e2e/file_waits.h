// Waits on the files of a program running in a terminal: a command may still be writing when
// its screen already shows the result.
#pragma once

#include <cstdint>
#include <filesystem>

namespace merlanto::test {

// True once the file has this length; false if it has not within five seconds.
bool fileLengthBecomes(const std::filesystem::path& file, std::uintmax_t length);

}  // namespace merlanto::test
