// What the terminal is sent to show each code page 437 character: its glyph in UTF-8; where the
// locale has no UTF-8, the terminal's line-drawing character for the shapes it has, the Latin-1
// letter where the character set has one, or a plain letter. Never a control byte.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace merlanto {

struct Glyph {
    std::string bytes;
    bool lineDrawing = false;  // sent in the terminal's alternate (line-drawing) character set
};

class GlyphTable {
  public:
    enum class Charset { utf8, latin1, ascii };

    // `lineDrawing`: the terminal's pairs of line-drawing names and the characters that show
    // them in its alternate set (its "acsc"), empty when it has none.
    GlyphTable(Charset charset, std::string_view lineDrawing);

    const Glyph& operator[](std::uint8_t byte) const { return glyphs_[byte]; }

  private:
    std::array<Glyph, 256> glyphs_;
};

// The character set of the locale the program runs in (after setlocale).
GlyphTable::Charset localeCharset();

}  // namespace merlanto
