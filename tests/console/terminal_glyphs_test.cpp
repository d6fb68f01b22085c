// What the terminal is sent for each screen byte: its UTF-8 glyph, a Latin-1 letter, a shape of
// the terminal's line-drawing set or a plain letter; never a control byte, in any locale.
#include "console/terminal_glyphs.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "base/cp437.h"

namespace merlanto {
namespace {

using Charset = GlyphTable::Charset;

// The line-drawing pairs of an xterm: shade, block, lines, a corner.
constexpr std::string_view kXtermLineDrawing = "aa00xxqqkk";

struct GlyphCase {
    Charset charset;
    std::string_view lineDrawing;
    std::uint8_t byte;
    std::string bytes;
    bool alternate;
};

// The case's name in the test's name, which CTest lists.
void PrintTo(const GlyphCase& c, std::ostream* out) {
    *out << "byte " << static_cast<int>(c.byte) << " in charset " << static_cast<int>(c.charset)
         << (c.lineDrawing.empty() ? "" : " with line drawing");
}

class Glyphs : public ::testing::TestWithParam<GlyphCase> {};

TEST_P(Glyphs, ShowEachByteAsTheLocaleAndTerminalCan) {
    const GlyphCase& c = GetParam();
    const GlyphTable table(c.charset, c.lineDrawing);
    EXPECT_EQ(table[c.byte].bytes, c.bytes);
    EXPECT_EQ(table[c.byte].lineDrawing, c.alternate);
}

INSTANTIATE_TEST_SUITE_P(
    Each, Glyphs,
    ::testing::Values(GlyphCase{Charset::utf8, "", 176, "\xE2\x96\x91", false},   // ░
                      GlyphCase{Charset::utf8, "", 0, " ", false},                // an empty cell
                      GlyphCase{Charset::utf8, "", 1, "\xE2\x98\xBA", false},     // ☺, not ^A
                      GlyphCase{Charset::utf8, "", 0x1B, "\xE2\x86\x90", false},  // ←, not Esc
                      GlyphCase{Charset::utf8, "", 0xA4, "\xC3\xB1", false},      // ñ
                      GlyphCase{Charset::latin1, "", 0xA4, "\xF1", false},
                      GlyphCase{Charset::ascii, "", 0xA4, "n", false},
                      GlyphCase{Charset::ascii, kXtermLineDrawing, 176, "a", true},
                      GlyphCase{Charset::ascii, kXtermLineDrawing, 187, "k", true},
                      GlyphCase{Charset::ascii, "", 176, "#", false},
                      GlyphCase{Charset::ascii, "", 187, "+", false},
                      GlyphCase{Charset::latin1, kXtermLineDrawing, 205, "q", true},
                      GlyphCase{Charset::ascii, kXtermLineDrawing, 0x7F, "?", false}));

TEST(Glyphs, NoByteIsSentAsAControl) {
    for (const Charset charset : {Charset::utf8, Charset::latin1, Charset::ascii}) {
        const GlyphTable table(charset, kXtermLineDrawing);
        for (int byte = 0; byte < 256; ++byte) {
            const std::string& bytes = table[static_cast<std::uint8_t>(byte)].bytes;
            ASSERT_FALSE(bytes.empty()) << byte;
            const Utf8Char decoded = decodeUtf8At(bytes, 0);
            const char32_t shown =
                charset == Charset::utf8 ? decoded.codePoint : static_cast<unsigned char>(bytes[0]);
            if (charset == Charset::utf8) {
                ASSERT_EQ(decoded.used, bytes.size()) << byte;
            }
            EXPECT_TRUE(shown >= 0x20 && shown != 0x7F && !(shown >= 0x80 && shown < 0xA0))
                << "byte " << byte << " in charset " << static_cast<int>(charset);
        }
    }
}

}  // namespace
}  // namespace merlanto
