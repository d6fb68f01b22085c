#include "store/cp437_text.h"

#include <array>
#include <cstdint>
#include <cstdio>

#include "base/cp437.h"

namespace merlanto {

namespace {

void appendUtf8(std::string& out, char32_t codePoint) {
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

}  // namespace

std::string utf8FromCp437(std::string_view cp437) {
    std::string out;
    out.reserve(cp437.size());
    for (const char byte : cp437) {
        const auto value = static_cast<unsigned char>(byte);
        appendUtf8(out, value < 0x80 ? char32_t{value} : cp437Glyphs[value]);
    }
    return out;
}

std::string printableUtf8(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t at = 0;
    while (at < utf8.size()) {
        const Utf8Char decoded = decodeUtf8At(utf8, at);
        if (decoded.used == 0) {
            appendUtf8(out, 0xFFFD);
            ++at;
            continue;
        }
        const char32_t c = decoded.codePoint;
        if (c < 0x20 || c == 0x7F) {
            appendUtf8(out, cp437Glyphs[c]);
        } else if (c >= 0x80 && c < 0xA0) {
            appendUtf8(out, 0xFFFD);
        } else {
            out.append(utf8.substr(at, decoded.used));
        }
        at += decoded.used;
    }
    return out;
}

Cp437Conversion cp437FromUtf8(std::string_view utf8) {
    Cp437Conversion result;
    result.bytes.reserve(utf8.size());
    std::size_t at = 0;
    std::size_t character = 1;
    while (at < utf8.size()) {
        const Utf8Char decoded = decodeUtf8At(utf8, at);
        if (decoded.used == 0) {
            result.problem = "not valid UTF-8 at character " + std::to_string(character);
            return result;
        }
        const int byte = cp437FromUnicode(decoded.codePoint);
        if (byte < 0) {
            char name[16];
            std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(decoded.codePoint));
            result.problem = "character " + std::to_string(character) + " (" + name + " \"" +
                             std::string(utf8.substr(at, decoded.used)) +
                             "\") has no code page 437 byte";
            return result;
        }
        result.bytes += static_cast<char>(byte);
        at += decoded.used;
        ++character;
    }
    return result;
}

}  // namespace merlanto
