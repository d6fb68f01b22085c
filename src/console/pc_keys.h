// The keys of the PC keyboard, named once for the whole program and its tests. An ordinary key is
// one byte, its code page 437 character or a control byte; an extended key is two bytes: 0, then
// its scan code. A key travels whole (PcKey) from the terminal to the console, which splits it
// into its bytes for the code that reads keys a byte at a time; that code compares each byte
// alone, so an ordinary key with the byte of a scan code acts like that extended key (capital P
// is Down).
#pragma once

#include <cstdint>
#include <string_view>

namespace merlanto {

// One whole PC key: an ordinary key is its code page 437 byte (never 0); an extended key is byte 0
// with its scan code.
struct PcKey {
    std::uint8_t byte = 0;
    std::uint8_t scanCode = 0;
    bool extended() const { return byte == 0; }
    bool operator==(const PcKey&) const = default;
};

constexpr PcKey ordinaryKey(std::uint8_t byte) {
    return PcKey{byte, 0};
}
constexpr PcKey extendedKey(std::uint8_t scanCode) {
    return PcKey{0, scanCode};
}

namespace keys {
inline constexpr std::uint8_t extended = 0;  // the first byte of an extended key
inline constexpr std::uint8_t ctrlA = 1;
inline constexpr std::uint8_t ctrlC = 3;  // the break key on a terminal
inline constexpr std::uint8_t ctrlD = 4;
inline constexpr std::uint8_t ctrlF = 6;
inline constexpr std::uint8_t bell = 7;
inline constexpr std::uint8_t backspace = 8;
inline constexpr std::uint8_t tab = 9;
inline constexpr std::uint8_t lineFeed = 10;
inline constexpr std::uint8_t enter = 13;
inline constexpr std::uint8_t ctrlS = 19;
inline constexpr std::uint8_t escape = 27;
}  // namespace keys

namespace scan {
inline constexpr std::uint8_t shiftTab = 15;
inline constexpr std::uint8_t home = 71;
inline constexpr std::uint8_t up = 72;
inline constexpr std::uint8_t pageUp = 73;
inline constexpr std::uint8_t left = 75;
inline constexpr std::uint8_t keypadCentre = 76;
inline constexpr std::uint8_t right = 77;
inline constexpr std::uint8_t end = 79;
inline constexpr std::uint8_t down = 80;
inline constexpr std::uint8_t pageDown = 81;
inline constexpr std::uint8_t insert = 82;
inline constexpr std::uint8_t del = 83;
inline constexpr std::uint8_t f11 = 133;
inline constexpr std::uint8_t f12 = 134;

// F1 to F10: 59 to 68.
constexpr std::uint8_t function(int number) {
    return static_cast<std::uint8_t>(58 + number);
}

// The scan code Alt gives with a letter (either case) or a digit, by the key's place on the
// keyboard: Q 16 .. P 25, A 30 .. L 38, Z 44 .. M 50, 1 120 .. 9 128, 0 129. -1 for any other
// character.
constexpr int altOf(char32_t c) {
    constexpr std::string_view rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    constexpr int starts[] = {16, 30, 44};
    if (c >= 'A' && c <= 'Z') c = c - 'A' + 'a';
    for (int r = 0; r < 3; ++r) {
        for (std::size_t at = 0; at < rows[r].size(); ++at) {
            if (static_cast<char32_t>(rows[r][at]) == c) return starts[r] + static_cast<int>(at);
        }
    }
    if (c >= '1' && c <= '9') return 120 + static_cast<int>(c - '1');
    if (c == '0') return 129;
    return -1;
}

// Alt+E: on the menu bar and in an open pull-down it leaves the program. The keys that open the
// menus are their titles' hot letters (shell/menu_table.h).
inline constexpr std::uint8_t altE = altOf('e');
}  // namespace scan

}  // namespace merlanto
