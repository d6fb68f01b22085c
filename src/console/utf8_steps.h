// UTF-8 read a byte at a time, as the input decoder meets it: how long a character is from its
// first byte, which bytes may follow, and the character once all of it is there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace merlanto {

// Bytes in a UTF-8 character that starts with `lead`; 0 for a byte that starts none.
constexpr std::size_t utf8LengthOf(std::uint8_t lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// Whether `byte` may stand at `position` (from 1) of a character begun with `lead`: overlong
// forms, surrogates and code points past U+10FFFF are not UTF-8.
constexpr bool fitsUtf8(std::uint8_t lead, std::size_t position, std::uint8_t byte) {
    if (byte < 0x80 || byte > 0xBF) return false;
    if (position != 1) return true;
    switch (lead) {
        case 0xE0:
            return byte >= 0xA0;
        case 0xED:
            return byte <= 0x9F;
        case 0xF0:
            return byte >= 0x90;
        case 0xF4:
            return byte <= 0x8F;
        default:
            return true;
    }
}

constexpr char32_t decodeUtf8(std::string_view bytes) {
    const auto lead = static_cast<std::uint8_t>(bytes[0]);
    char32_t codePoint = bytes.size() == 2   ? (lead & 0x1F)
                         : bytes.size() == 3 ? (lead & 0x0F)
                                             : (lead & 0x07);
    for (std::size_t i = 1; i < bytes.size(); ++i)
        codePoint = (codePoint << 6) | (static_cast<std::uint8_t>(bytes[i]) & 0x3F);
    return codePoint;
}

}  // namespace merlanto
