/*
 * Converts stored code page 437 bytes to UTF-8 and back, and makes UTF-8 fit to print. Two tables
 * built at compile time carry the conversions: one is indexed by the byte, the other is sorted by
 * character for a binary search. The conversion to code page 437 stops at the first character it
 * cannot take, while the printing path puts a substitute for a broken byte and goes on.
 */
#include "store/cp437_text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>

#include "base/cp437.h"
#include "base/translation.h"

namespace merlanto {

namespace {

// The UTF-8 bytes of each code page 437 byte, worked out once: the exports convert every text.
struct Utf8Bytes {
    // Three bytes are enough, as the characters of code page 437 all lie below U+10000.
    std::array<char, 3> bytes{};
    std::size_t size = 0;
};

constexpr std::array<Utf8Bytes, 256> utf8Table = [] {
    std::array<Utf8Bytes, 256> table{};
    for (std::size_t byte = 0; byte < 256; ++byte) {
        // ASCII bytes bypass cp437Glyphs, which holds shown symbols for the control bytes: a
        // stored line feed must stay a line feed in an export.
        const char32_t c = byte < 0x80 ? static_cast<char32_t>(byte) : cp437Glyphs[byte];
        Utf8Bytes& out = table[byte];
        if (c < 0x80) {
            out.bytes[0] = static_cast<char>(c);
            out.size = 1;
        } else if (c < 0x800) {
            // For example é, U+00E9: 0xC0 | 3 gives C3 and 0x80 | 0x29 gives A9.
            out.bytes[0] = static_cast<char>(0xC0 | (c >> 6));
            out.bytes[1] = static_cast<char>(0x80 | (c & 0x3F));
            out.size = 2;
        } else {
            // For example ⌂, U+2302: E2, 8C, 82.
            out.bytes[0] = static_cast<char>(0xE0 | (c >> 12));
            out.bytes[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out.bytes[2] = static_cast<char>(0x80 | (c & 0x3F));
            out.size = 3;
        }
    }
    return table;
}();

// The characters of bytes 0x80 to 0xFF with their bytes, sorted by character, and the glyph
// of 0x7F: an import looks each letter up.
struct GlyphByte {
    char32_t glyph = 0;
    unsigned char byte = 0;
};

constexpr std::array<GlyphByte, 129> glyphBytes = [] {
    std::array<GlyphByte, 129> table{};
    for (std::size_t byte = 0x80; byte < 0x100; ++byte) {
        table[byte - 0x80] = {cp437Glyphs[byte], static_cast<unsigned char>(byte)};
    }
    // 0x7F takes the 129th place, since the loop covers only the 128 bytes from 0x80 up.
    table[128] = {cp437Glyphs[0x7F], 0x7F};
    // The binary search in byteOfGlyph depends on this order.
    std::sort(table.begin(), table.end(),
              [](const GlyphByte& a, const GlyphByte& b) { return a.glyph < b.glyph; });
    return table;
}();

// Gives -1 when no byte stands for the character. ASCII is answered before the search, so U+007F
// and its glyph ⌂ both give 0x7F.
int byteOfGlyph(char32_t codePoint) {
    if (codePoint < 0x80) return static_cast<int>(codePoint);
    const auto* found = std::lower_bound(
        glyphBytes.begin(), glyphBytes.end(), codePoint,
        [](const GlyphByte& entry, char32_t wanted) { return entry.glyph < wanted; });
    if (found == glyphBytes.end() || found->glyph != codePoint) return -1;
    return found->byte;
}

// Has no four-byte form, so it may only be given characters below U+10000; here those are U+FFFD
// and the glyphs of control bytes. printableUtf8 copies longer sequences from its input instead.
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
    appendUtf8FromCp437(out, cp437);
    return out;
}

void appendUtf8FromCp437(std::string& out, std::string_view cp437) {
    // Two bytes for each character is an estimate: box-drawing characters take three, and the
    // string then grows by itself.
    out.reserve(out.size() + cp437.size() * 2);
    for (const char byte : cp437) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed and index
        // outside the table.
        const Utf8Bytes& utf8 = utf8Table[static_cast<unsigned char>(byte)];
        out.append(utf8.bytes.data(), utf8.size);
    }
}

bool isUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Char decoded = decodeUtf8At(text, at);
        if (decoded.used == 0) return false;
        at += decoded.used;
    }
    return true;
}

bool isInvisibleOrDirection(char32_t c) {
    return c == 0x061C || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
           c == 0x2060 || (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

std::string printableUtf8(std::string_view utf8, FormatCharacters format) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t at = 0;
    while (at < utf8.size()) {
        const Utf8Char decoded = decodeUtf8At(utf8, at);
        if (decoded.used == 0) {
            appendUtf8(out, 0xFFFD);
            // Only one byte is passed over, so decoding tries again at the very next one and a
            // broken stretch can give several U+FFFD.
            ++at;
            continue;
        }
        const char32_t c = decoded.codePoint;
        if (c < 0x20 || c == 0x7F) {
            appendUtf8(out, cp437Glyphs[c]);
        } else if (c >= 0x80 && c < 0xA0) {
            appendUtf8(out, 0xFFFD);
        } else if (format == FormatCharacters::named && isInvisibleOrDirection(c)) {
            char name[16];
            std::snprintf(name, sizeof name, "<U+%04X>", static_cast<unsigned>(c));
            out += name;
        } else {
            out.append(utf8.substr(at, decoded.used));
        }
        at += decoded.used;
    }
    return out;
}

Cp437Conversion cp437FromUtf8(std::string_view utf8) {
    Cp437Conversion result;
    result.problem = convertToCp437(utf8, result.bytes);
    return result;
}

// `bytes` is cleared first, so `utf8` must not be a view of it. After a problem it still holds the
// part converted before, so the returned text has to be looked at first. Positions count
// characters from 1, not bytes: in "é€", é becomes 0x82 and € is reported as character 2, U+20AC.
std::string convertToCp437(std::string_view utf8, std::string& bytes) {
    bytes.clear();
    std::size_t at = 0;
    std::size_t character = 1;
    while (at < utf8.size()) {
        // A run of ASCII stands for itself.
        std::size_t run = at;
        while (run < utf8.size() && static_cast<unsigned char>(utf8[run]) < 0x80)
            ++run;
        bytes.append(utf8, at, run - at);
        character += run - at;
        at = run;
        if (at == utf8.size()) break;
        const Utf8Char decoded = decodeUtf8At(utf8, at);
        if (decoded.used == 0) {
            return filled(tr("not valid UTF-8 at character {1}"), {std::to_string(character)});
        }
        const int byte = byteOfGlyph(decoded.codePoint);
        if (byte < 0) {
            char name[16];
            std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(decoded.codePoint));
            return filled(tr("character {1} ({2} \"{3}\") has no code page 437 byte"),
                          {std::to_string(character), name, utf8.substr(at, decoded.used)});
        }
        bytes += static_cast<char>(byte);
        at += decoded.used;
        ++character;
    }
    return {};
}

}  // namespace merlanto
