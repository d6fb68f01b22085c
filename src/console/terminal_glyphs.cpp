#include "console/terminal_glyphs.h"

#include <langinfo.h>

#include "base/cp437.h"

namespace merlanto {

namespace {

// An empty cell (byte 0) shows as a blank, straight from the table.
static_assert(cp437Glyphs[0] == U' ');

// Encodes one code point in one to three bytes: U+00E9 becomes C3 A9 and U+2588 becomes E2 96 88.
// There is no four-byte form, so glyphs must lie below U+10000.
std::string utf8(char32_t glyph) {
    std::string bytes;
    if (glyph < 0x80) {
        bytes += static_cast<char>(glyph);
    } else if (glyph < 0x800) {
        bytes += static_cast<char>(0xC0 | (glyph >> 6));
        bytes += static_cast<char>(0x80 | (glyph & 0x3F));
    } else {
        bytes += static_cast<char>(0xE0 | (glyph >> 12));
        bytes += static_cast<char>(0x80 | ((glyph >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (glyph & 0x3F));
    }
    return bytes;
}

// Plain letters for the accented ones, for a terminal that shows ASCII only.
char plainLetter(char32_t glyph) {
    // The two strings pair up by position: é is at index 2 in the first, and index 2 of the second
    // is e. Any change must keep them aligned; the assertion checks only their lengths.
    static constexpr std::u32string_view from = U"ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥ƒáíóúñÑªº¿¡«»";
    static constexpr std::string_view to = "CueaaaaceeeiiiAAEaAooouuyOUcLYfaiounNao?!<>";
    static_assert(from.size() == to.size());
    const auto at = from.find(glyph);
    return at == std::u32string_view::npos ? '?' : to[at];
}

// A shape of the terminal's line-drawing set: its name there (the VT100's letter) and what
// stands in for it where the terminal has no such set.
struct Shape {
    char name;
    char plain;
};

constexpr Shape kCheckerBoard{'a', '#'};
constexpr Shape kBlock{'0', '#'};
constexpr Shape kVertical{'x', '|'};
constexpr Shape kHorizontal{'q', '-'};
constexpr Shape kUpperLeft{'l', '+'};
constexpr Shape kUpperRight{'k', '+'};
constexpr Shape kLowerLeft{'m', '+'};
constexpr Shape kLowerRight{'j', '+'};
constexpr Shape kRightTee{'u', '+'};
constexpr Shape kLeftTee{'t', '+'};
constexpr Shape kBottomTee{'v', '+'};
constexpr Shape kTopTee{'w', '+'};
constexpr Shape kCross{'n', '+'};
constexpr Shape kBullet{'~', 'o'};
constexpr Shape kDegree{'f', '\''};
constexpr Shape kPlusMinus{'g', '#'};

// The line-drawing shape of a code page 437 character, or none (name 0).
Shape shapeOf(std::uint8_t byte) {
    // The line-drawing set has single lines only, so double and mixed lines fold into the single
    // shape: 201 (double) and 218 (single) both give the upper left corner. Half blocks likewise
    // become the full block.
    switch (byte) {
        case 176:
        case 177:
        case 178:
            return kCheckerBoard;
        case 219:
        case 220:
        case 221:
        case 222:
        case 223:
        case 254:
            return kBlock;
        case 179:
        case 186:
            return kVertical;
        case 196:
        case 205:
            return kHorizontal;
        case 201:
        case 218:
        case 213:
        case 214:
            return kUpperLeft;
        case 187:
        case 191:
        case 183:
        case 184:
            return kUpperRight;
        case 200:
        case 192:
        case 211:
        case 212:
            return kLowerLeft;
        case 188:
        case 217:
        case 189:
        case 190:
            return kLowerRight;
        case 180:
        case 181:
        case 182:
        case 185:
            return kRightTee;
        case 195:
        case 198:
        case 199:
        case 204:
            return kLeftTee;
        case 193:
        case 202:
        case 207:
        case 208:
            return kBottomTee;
        case 194:
        case 203:
        case 209:
        case 210:
            return kTopTee;
        case 197:
        case 206:
        case 215:
        case 216:
            return kCross;
        case 249:
        case 250:
        // As a character this byte is a bullet; sent as it is, it would ring the bell.
        case 7:
            return kBullet;
        case 248:
            return kDegree;
        case 241:
            return kPlusMinus;
        default:
            return Shape{0, 0};
    }
}

// The character the terminal's alternate set shows a shape with, or 0 when it has none.
char alternateCharacter(std::string_view lineDrawing, char name) {
    // Steps by whole pairs so that only names are compared: in "a1x2" the name x gives 2, while 1
    // is never taken for a name. The bound leaves out a last name without its partner.
    for (std::size_t at = 0; at + 1 < lineDrawing.size(); at += 2) {
        if (lineDrawing[at] == name) return lineDrawing[at + 1];
    }
    return 0;
}

Glyph withoutUnicode(std::uint8_t byte, GlyphTable::Charset charset, std::string_view lineDrawing) {
    if (byte >= 32 && byte < 127) return Glyph{std::string(1, static_cast<char>(byte))};
    if (byte == 0 || byte == 255) return Glyph{" "};
    const Shape shape = shapeOf(byte);
    if (shape.name != 0) {
        const char alternate = alternateCharacter(lineDrawing, shape.name);
        if (alternate != 0) return Glyph{std::string(1, alternate), true};
        return Glyph{std::string(1, shape.plain)};
    }
    const char32_t glyph = cp437Glyphs[byte];
    // From 160 to 255 a Latin-1 byte equals its code point, so é (byte 130 here) goes out as the
    // single byte E9, where ASCII gets e. Code points 128 to 159 are control codes there and stay
    // excluded.
    if (charset == GlyphTable::Charset::latin1 && glyph >= 160 && glyph < 256)
        return Glyph{std::string(1, static_cast<char>(glyph))};
    return Glyph{std::string(1, plainLetter(glyph))};
}

}  // namespace

GlyphTable::GlyphTable(Charset charset, std::string_view lineDrawing) {
    // Counts in an int, since an 8-bit counter would wrap from 255 to 0 and never end the loop.
    for (int byte = 0; byte < 256; ++byte) {
        const auto b = static_cast<std::uint8_t>(byte);
        glyphs_[b] = charset == Charset::utf8 ? Glyph{utf8(cp437Glyphs[b])}
                                              : withoutUnicode(b, charset, lineDrawing);
    }
}

GlyphTable::Charset localeCharset() {
    const std::string_view codeset = nl_langinfo(CODESET);
    if (codeset == "UTF-8") return GlyphTable::Charset::utf8;
    if (codeset == "ISO-8859-1" || codeset == "ISO-8859-15") return GlyphTable::Charset::latin1;
    // Any other character set gets ASCII, including the "C" locale in force until setlocale is
    // called.
    return GlyphTable::Charset::ascii;
}

}  // namespace merlanto
