// How the PC's colours are shown on the terminal: each attribute byte as a terminal style (its
// colours, and the bold, blink or reverse that stand in where the terminal has fewer colours),
// and the shortest control string from one style to the next.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace merlanto {

class TerminalDescription;

// A style on the terminal. Colours are terminal (ANSI) numbers, -1 for the terminal's own.
struct TerminalStyle {
    int foreground = -1;
    int background = -1;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
    bool operator==(const TerminalStyle&) const = default;
};

// PC colour numbers are blue-green-red from bit 0; ANSI numbers red-green-blue.
constexpr int ansiColour(int pc) {
    return ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2) | (pc & 8);
}

class Palette {
  public:
    enum class Kind { sixteen, eight, none };

    explicit Palette(const TerminalDescription& description);

    Kind kind() const { return kind_; }
    TerminalStyle styleOf(std::uint8_t attribute) const;

    // Bold, blink and reverse can only be turned off all together: going from `from` to `to`
    // then starts from the reset style, TerminalStyle{}.
    bool needsReset(const TerminalStyle& from, const TerminalStyle& to) const;
    // The bytes that take the terminal from style `from` to `to`, when that needs no reset.
    std::string change(const TerminalStyle& from, const TerminalStyle& to) const;

    // Every attribute off, colours the terminal's own: the style TerminalStyle{}.
    const std::string& reset() const { return reset_; }

  private:
    Kind kind_ = Kind::none;
    std::array<std::string, 16> foregrounds_;
    std::array<std::string, 8> backgrounds_;
    std::string reset_;
    std::string bold_;
    std::string blink_;
    std::string reverse_;
};

}  // namespace merlanto
