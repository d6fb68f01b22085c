// The 128-byte input line that typed answers are taken from, and its editor. A new line is edited
// only when a read finds the line used up; the previous line stays for Ctrl-D and Ctrl-F recall.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "console/key_input.h"

namespace merlanto {

class InputLine {
  public:
    static constexpr std::size_t capacity = 128;
    static constexpr std::size_t longestLine = capacity - 2;  // room for carriage return, line feed

    bool usedUp() const { return position_ >= length_; }
    std::uint8_t peek() const { return bytes_[position_]; }
    void advance() { ++position_; }

    // Edits a new line: keys and pastes come from `nextInput`, the echo goes to `echo`. Enter
    // makes the typed characters, then 13 and 10, the new input line. A paste is typed up to its
    // first line end, its control bytes left out; the rest of it is dropped.
    void edit(const std::function<KeyInput()>& nextInput,
              const std::function<void(std::uint8_t)>& echo);

  private:
    std::array<std::uint8_t, capacity> bytes_{};
    std::size_t length_ = 0;    // including the line end
    std::size_t position_ = 0;  // next byte to read
};

// Converts a number token: optional sign, then decimal digits or "$" and hexadecimal digits;
// the whole token must be used and the value must fit 32 bits signed.
std::optional<std::int32_t> parseNumberToken(std::string_view token);

}  // namespace merlanto
