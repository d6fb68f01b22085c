/*
 * Checks how text is cut into words and folded to lower case without accents, so that differently
 * typed titles compare equal. One table drives searchWords() over whole phrases, and two further
 * tests drive foldedText() over code page 437 letters and over genre names.
 */
#include "reading/search_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/cp437.h"
#include "store/cp437_text.h"

namespace merlanto {
namespace {

struct Folding {
    std::string text;
    std::vector<std::string> words;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Folding.
void PrintTo(const Folding& folding, std::ostream* out) {
    *out << '"' << folding.text << '"';
}

class SearchWords : public testing::TestWithParam<Folding> {};

TEST_P(SearchWords, CutsAndFoldsAsTheCatalogueCompares) {
    EXPECT_EQ(searchWords(GetParam().text), GetParam().words) << GetParam().text;
}

// Order and repeats are kept, and one letter may become two, as in Straße to "strasse". Letters
// without a plain form, such as αβ, stay as they are. In the last case \xC3 is followed by z,
// which can't continue it, so both bad bytes act as separators. Its literal is split before "cd"
// because the hex escape would otherwise take in those letters.
INSTANTIATE_TEST_SUITE_P(
    Texts, SearchWords,
    testing::Values(Folding{"El Padrino", {"el", "padrino"}},
                    Folding{"PELÍCULA película Pelicula", {"pelicula", "pelicula", "pelicula"}},
                    Folding{"Niño Ñandú", {"nino", "nandu"}},
                    Folding{"Çà ïë Æsir Straße", {"ca", "ie", "aesir", "strasse"}},
                    Folding{"¿Quién? ¡Ya!", {"quien", "ya"}},
                    Folding{"Actor \"Uno\", Actriz-Dos", {"actor", "uno", "actriz", "dos"}},
                    Folding{"Pac-Man ░▒▓ 2001", {"pac", "man", "2001"}},
                    Folding{"αβ µ", {"αβ", "µ"}}, Folding{"C/ Mayor, 1º", {"c", "mayor", "1º"}},
                    Folding{"  ", {}}, Folding{"", {}},
                    // Broken UTF-8 separates words and never ends the text early.
                    Folding{"ab\xC3z\xFF"
                            "cd",
                            {"ab", "z", "cd"}}));

// The third group has eight bytes but ten letters, since \x91 and \x92 each fold to "ae".
TEST(SearchWords, EveryCodePage437LetterFoldsAsItsUnicodeForm) {
    // The stored texts arrive in UTF-8 from code page 437: each accented letter of the code
    // page folds to plain ASCII letters.
    for (const auto& [cp437, folded] : std::vector<std::pair<std::string, std::string>>{
             {"\x80\x81\x82\x83\x84\x85\x86\x87", "cueaaaac"},
             {"\x88\x89\x8A\x8B\x8C\x8D\x8E\x8F", "eeeiiiaa"},
             {"\x90\x91\x92\x93\x94\x95\x96\x97", "eaeaeooouu"},
             {"\x98\x99\x9A", "you"},
             {"\xA0\xA1\xA2\xA3\xA4\xA5", "aiounn"},
         }) {
        EXPECT_EQ(foldedText(utf8FromCp437(cp437)), folded) << folded;
    }
}

TEST(FoldedText, TwoWaysOfWritingAGenreAreOne) {
    // The double space must come out as a single one.
    EXPECT_EQ(foldedText("Comedia  Dramática"), "comedia dramatica");
    EXPECT_EQ(foldedText("comedia dramatica"), "comedia dramatica");
    EXPECT_NE(foldedText("Comedia"), foldedText("Comedia dramática"));
}

}  // namespace
}  // namespace merlanto
