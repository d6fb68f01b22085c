// What the keyboard gives the program: one whole PC key, or a paste. A terminal in bracketed
// paste mode marks pasted text as such, so the program can tell a block of pasted lines from keys
// the shop keeper typed, and never runs the lines as answers and commands.
#pragma once

#include <cstddef>
#include <string>
#include <variant>

#include "console/pc_keys.h"

namespace merlanto {

// The most of one paste that is kept; the rest of a longer one is read and dropped. A line holds
// far fewer characters.
inline constexpr std::size_t kLongestPaste = 4096;

// Pasted text: its characters in code page 437 as typed text is converted, line ends (13, 10)
// and other control bytes as they came.
struct Paste {
    std::string text;
    bool operator==(const Paste&) const = default;
};

using KeyInput = std::variant<PcKey, Paste>;

}  // namespace merlanto
