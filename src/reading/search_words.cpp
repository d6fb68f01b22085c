#include "reading/search_words.h"

#include <array>

#include "base/cp437.h"
#include "reading/utf8_writing.h"

namespace merlanto {

namespace {

// The folded form of one character: "" for a separator, its letters otherwise.
std::string_view foldedLatinLetter(char32_t c) {
    switch (c) {
        case U'à':
        case U'á':
        case U'â':
        case U'ã':
        case U'ä':
        case U'å':
        case U'À':
        case U'Á':
        case U'Â':
        case U'Ã':
        case U'Ä':
        case U'Å':
            return "a";
        case U'æ':
        case U'Æ':
            return "ae";
        case U'ç':
        case U'Ç':
            return "c";
        case U'è':
        case U'é':
        case U'ê':
        case U'ë':
        case U'È':
        case U'É':
        case U'Ê':
        case U'Ë':
            return "e";
        case U'ì':
        case U'í':
        case U'î':
        case U'ï':
        case U'Ì':
        case U'Í':
        case U'Î':
        case U'Ï':
            return "i";
        case U'ð':
        case U'Ð':
            return "d";
        case U'ñ':
        case U'Ñ':
            return "n";
        case U'ò':
        case U'ó':
        case U'ô':
        case U'õ':
        case U'ö':
        case U'ø':
        case U'Ò':
        case U'Ó':
        case U'Ô':
        case U'Õ':
        case U'Ö':
        case U'Ø':
            return "o";
        case U'ù':
        case U'ú':
        case U'û':
        case U'ü':
        case U'Ù':
        case U'Ú':
        case U'Û':
        case U'Ü':
            return "u";
        case U'ý':
        case U'ÿ':
        case U'Ý':
            return "y";
        case U'þ':
        case U'Þ':
            return "th";
        case U'ß':
            return "ss";
        default:
            return {};
    }
}

// Letters beyond ASCII that fold to nothing simpler (Greek, ƒ, µ) still belong to words; the
// signs, arrows, lines and blocks of code page 437 from U+2000 on do not, nor do the Latin-1
// signs (¿, ¡, «, °, ...).
bool isOtherLetter(char32_t c) {
    if (c < 0xC0) return c == U'µ' || c == U'ª' || c == U'º';
    return c < 0x2000 && c != U'×' && c != U'÷';
}

// What each ASCII byte folds to: a letter in lower case, a digit as it is, 0 for a separator.
constexpr std::array<char, 128> asciiFolded = [] {
    std::array<char, 128> table{};
    for (unsigned char c = 'a'; c <= 'z'; ++c)
        table[c] = static_cast<char>(c);
    for (unsigned char c = 'A'; c <= 'Z'; ++c)
        table[c] = static_cast<char>(c - 'A' + 'a');
    for (unsigned char c = '0'; c <= '9'; ++c)
        table[c] = static_cast<char>(c);
    return table;
}();

}  // namespace

void appendFoldedWords(std::string& out, std::string_view utf8) {
    // Written in place: a folded text is at most twice as long as the text, and a blank longer.
    const std::size_t start = out.size();
    out.resize(start + 2 * utf8.size() + 1);
    char* const base = out.data();
    std::size_t end = start;
    bool inWord = false;
    auto put = [&](std::string_view letters) {
        if (!inWord && end > 0) base[end++] = ' ';
        inWord = true;
        for (const char c : letters)
            base[end++] = c;
    };
    std::size_t at = 0;
    while (at < utf8.size()) {
        const auto byte = static_cast<unsigned char>(utf8[at]);
        if (byte < 0x80) {
            // Plain ASCII, the most of any text: a table says what each byte folds to.
            const char folded = asciiFolded[byte];
            if (folded == 0) {
                inWord = false;
            } else {
                if (!inWord && end > 0) base[end++] = ' ';
                inWord = true;
                base[end++] = folded;
            }
            ++at;
            continue;
        }
        const Utf8Char decoded = decodeUtf8At(utf8, at);
        if (decoded.used == 0) {
            inWord = false;
            ++at;
            continue;
        }
        at += decoded.used;
        const char32_t c = decoded.codePoint;
        if (const std::string_view folded = foldedLatinLetter(c); !folded.empty()) {
            put(folded);
        } else if (isOtherLetter(c) && c <= 0xFFFF) {
            std::string letter;
            appendUtf8(letter, c);
            put(letter);
        } else {
            inWord = false;
        }
    }
    out.resize(end);
}

std::vector<std::string> searchWords(std::string_view utf8) {
    std::string folded;
    appendFoldedWords(folded, utf8);
    std::vector<std::string> words;
    std::size_t from = 0;
    while (from < folded.size()) {
        std::size_t end = folded.find(' ', from);
        if (end == std::string::npos) end = folded.size();
        words.emplace_back(folded, from, end - from);
        from = end + 1;
    }
    return words;
}

std::string foldedText(std::string_view utf8) {
    std::string text;
    appendFoldedWords(text, utf8);
    return text;
}

}  // namespace merlanto
