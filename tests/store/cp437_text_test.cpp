/*
 * Checks the conversion between code page 437 bytes and UTF-8 in both directions. One test sends
 * all 256 byte values out and back, a table pins single letters to their bytes, and a second table
 * holds text that has to be refused. A refusal arrives in the result's problem, which is empty on
 * success and otherwise gives the character's position and, where the text was valid UTF-8, the
 * character itself.
 */
#include "store/cp437_text.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace merlanto {
namespace {

TEST(Cp437Text, EveryByteComesBackAsItWas) {
    std::string all;
    // The counter is an int: an unsigned char would wrap from 255 to 0 and the loop would never
    // end.
    for (int byte = 0; byte < 256; ++byte)
        all += static_cast<char>(byte);
    const Cp437Conversion back = cp437FromUtf8(utf8FromCp437(all));
    EXPECT_EQ(back.problem, "");
    EXPECT_EQ(back.bytes, all);
}

struct Letter {
    const char* utf8;
    unsigned char byte;
};

void PrintTo(const Letter& letter, std::ostream* out) {
    *out << "byte " << static_cast<int>(letter.byte);
}

class Cp437Letters : public testing::TestWithParam<Letter> {};

TEST_P(Cp437Letters, ConvertBothWays) {
    const Letter& letter = GetParam();
    // Parentheses matter here: braces would build a string of two characters, 1 and the byte.
    const std::string byte(1, static_cast<char>(letter.byte));
    EXPECT_EQ(utf8FromCp437(byte), letter.utf8);
    EXPECT_EQ(cp437FromUtf8(letter.utf8).bytes, byte);
}

// The shop's own letters, the two look-alike signs of "n°" and "nº", a box line and the
// no-break space at the table's end.
INSTANTIATE_TEST_SUITE_P(Shop, Cp437Letters,
                         testing::Values(Letter{"ñ", 0xA4}, Letter{"Ñ", 0xA5}, Letter{"¿", 0xA8},
                                         Letter{"°", 0xF8}, Letter{"º", 0xA7}, Letter{"é", 0x82},
                                         Letter{"═", 0xCD}, Letter{"\u00A0", 0xFF},
                                         Letter{"A", 'A'}, Letter{"\x7F", 0x7F}),
                         [](const testing::TestParamInfo<Letter>& testCase) {
                             return "byte_" + std::to_string(testCase.param.byte);
                         });

// Two characters lead to byte 7F, the house glyph and the control character U+007F. Only the
// latter comes back, as the table of letters shows.
TEST(Cp437Text, TheGlyphOfByte7FIsTakenForIt) {
    EXPECT_EQ(cp437FromUtf8("⌂").bytes, "\x7F");
}

struct BadText {
    const char* name;
    std::string utf8;
    const char* problem;
};

void PrintTo(const BadText& c, std::ostream* out) {
    *out << c.name;
}

class Cp437BadText : public testing::TestWithParam<BadText> {};

// Positions count characters from 1, so "ab" followed by a cut-off sequence fails at 3.
TEST_P(Cp437BadText, IsRefusedWithWhereAndWhy) {
    EXPECT_EQ(cp437FromUtf8(GetParam().utf8).problem, GetParam().problem);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Cp437BadText,
    testing::Values(BadText{"euro", "a€", "character 2 (U+20AC \"€\") has no code page 437 byte"},
                    BadText{"emoji", "\xF0\x9F\x98\x80",
                            "character 1 (U+1F600 \"\xF0\x9F\x98\x80\") has no code page 437 byte"},
                    BadText{"latin1", "a\xF1o", "not valid UTF-8 at character 2"},
                    BadText{"lone_continuation", "\x80", "not valid UTF-8 at character 1"},
                    BadText{"truncated", "ab\xC3", "not valid UTF-8 at character 3"},
                    BadText{"overlong_slash", "\xC0\xAF", "not valid UTF-8 at character 1"},
                    BadText{"surrogate", "\xED\xA0\x80", "not valid UTF-8 at character 1"},
                    BadText{"beyond_unicode", "\xF4\x90\x80\x80",
                            "not valid UTF-8 at character 1"}),
    [](const testing::TestParamInfo<BadText>& testCase) {
        return std::string(testCase.param.name);
    });

}  // namespace
}  // namespace merlanto
