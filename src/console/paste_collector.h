// The text of a bracketed paste as it arrives: every byte between the terminal's "\e[200~" and
// "\e[201~", however they are split across reads, up to kLongestPaste bytes; the rest is dropped
// up to the end marker.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/key_input.h"

namespace merlanto {

inline constexpr std::string_view kPasteStart = "\033[200~";
inline constexpr std::string_view kPasteEnd = "\033[201~";

class PasteCollector {
  public:
    // One byte after the start marker; true when it completed the end marker.
    bool take(std::uint8_t byte);
    // The text collected (pastedText), and a fresh start for the next paste.
    std::string finish();

  private:
    void keep(std::string_view bytes);

    std::string kept_;
    std::size_t endMatched_ = 0;  // bytes of the end marker seen so far
};

// Pasted bytes as the program reads typed text: UTF-8 characters in code page 437 (those it
// lacks left out), a byte outside UTF-8 as a Latin-1 letter, control bytes as they came; NUL and
// DEL left out.
std::string pastedText(std::string_view bytes);

}  // namespace merlanto
