/*
 * Checks a text field whose first byte holds the length and whose other bytes hold the characters,
 * so ShortString<12> takes 13 bytes. The parameterised cases assign a text and compare both its
 * view and its raw bytes. The remaining tests set the bytes directly, load them from an array or
 * construct the field from a text, then check what reading, storing and comparing make of them.
 */
#include "store/short_string.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "base/cp437.h"

namespace merlanto {
namespace {

// A text that fills the field gives from = 13, an empty range, which counts as all zero. A larger
// from would step past the end.
bool allZeroFrom(std::span<const char> bytes, std::size_t from) {
    return std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end(),
                       [](char byte) { return byte == 0; });
}

struct AssignCase {
    std::string_view text;
    std::string_view kept;
};

void PrintTo(const AssignCase& assigned, std::ostream* out) {
    *out << '"' << assigned.text << '"';
}

class ShortStringAssign : public testing::TestWithParam<AssignCase> {};

TEST_P(ShortStringAssign, KeepsTheFirstCapacityBytesAndZeroesTheRest) {
    ShortString<12> field;
    field.assign("previous text!");  // a longer text first: nothing of it may remain
    field.assign(GetParam().text);

    EXPECT_EQ(field.view(), GetParam().kept);
    EXPECT_EQ(static_cast<unsigned char>(field.raw()[0]), GetParam().kept.size());
    EXPECT_TRUE(allZeroFrom(field.raw(), 1 + GetParam().kept.size()));
}

INSTANTIATE_TEST_SUITE_P(Texts, ShortStringAssign,
                         testing::Values(AssignCase{"", ""}, AssignCase{"abc", "abc"},
                                         AssignCase{"Disponible", "Disponible"},
                                         AssignCase{"exactly12chr", "exactly12chr"},
                                         AssignCase{"thirteen char", "thirteen cha"},
                                         AssignCase{"Año ñoño"_cp, "Año ñoño"_cp}),
                         [](const testing::TestParamInfo<AssignCase>& testCase) {
                             // Letters and digits only, as test names must be; the rest as _.
                             std::string name = "text_" + std::to_string(testCase.index) + "_";
                             // The index in the prefix keeps names unique even if two texts reduce
                             // to the same characters: "thirteen char" becomes
                             // text_4_thirteen_char.
                             for (const char c : testCase.param.text) {
                                 const bool plain = (c >= 'a' && c <= 'z') ||
                                                    (c >= 'A' && c <= 'Z') ||
                                                    (c >= '0' && c <= '9');
                                 name += plain ? c : '_';
                             }
                             return name;
                         });

TEST(ShortString, LengthByteAboveCapacityIsReadAsTheCapacity) {
    // 13 is the first length past the capacity, 255 the largest a byte can hold.
    for (const unsigned char length : {13, 100, 255}) {
        ShortString<12> field;
        std::fill(field.raw().begin(), field.raw().end(), 'x');
        field.raw()[0] = static_cast<char>(length);

        EXPECT_EQ(field.size(), 12u) << "length byte " << int{length};
        EXPECT_EQ(field.view(), std::string(12, 'x')) << "length byte " << int{length};
    }
}

TEST(ShortString, BytesPastTheLengthSurviveLoadAndStore) {
    std::array<std::uint8_t, 13> stored{};
    stored[0] = 3;
    // Bytes 1 to 12 become 0xE1 to 0xEC. With length 3 the view shows the first three, yet the
    // other nine must come back unchanged, where assign would have zeroed them.
    for (std::size_t i = 1; i < stored.size(); ++i)
        stored[i] = static_cast<std::uint8_t>(0xE0 + i);

    ShortString<12> field;
    field.loadFrom(stored);
    std::array<std::uint8_t, 13> written{};
    field.storeTo(written);

    EXPECT_EQ(written, stored);
    EXPECT_EQ(field.view(), "\xE1\xE2\xE3");
}

TEST(ShortString, EqualityComparesTheWholeText) {
    ShortString<200> status("Alquilada");
    EXPECT_TRUE(status == "Alquilada");
    EXPECT_FALSE(status == "alquilada");
    // A shorter text, a longer one, then one of equal length: comparing only the shared start
    // would accept the first two.
    EXPECT_FALSE(status == "Alquilad");
    EXPECT_FALSE(status == "Alquiladas");
    EXPECT_FALSE(status == "Alquilado");
    EXPECT_TRUE(ShortString<12>{} == "");
}

}  // namespace
}  // namespace merlanto
