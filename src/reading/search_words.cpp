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
            // Empty does not yet mean a separator: searchWords asks isOtherLetter next, so a Greek
            // letter still gets into the word.
            return {};
    }
}

// Letters beyond ASCII that fold to nothing simpler (Greek, ƒ, µ) still belong to words; the
// signs, arrows, lines and blocks of code page 437 from U+2000 on do not, nor do the Latin-1
// signs (¿, ¡, «, °, ...).
bool isOtherLetter(char32_t c) {
    // Below U+00C0 just these three signs count as letters. From there up to U+2000 everything
    // does except the multiplication and division signs, which sit among the accented Latin
    // letters.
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

FoldedWords::FoldedWords(std::string_view utf8) {
    restart(utf8);
}

void FoldedWords::restart(std::string_view utf8) {
    text_ = utf8;
    at_ = 0;
    // A folded word is never longer than the text it comes from.
    if (word_.size() < utf8.size()) word_.resize(utf8.size());
}

std::string_view FoldedWords::next() {
    char* const word = word_.data();
    std::size_t length = 0;
    const std::size_t size = text_.size();
    while (at_ < size) {
        const auto byte = static_cast<unsigned char>(text_[at_]);
        if (byte < 0x80) {
            // Plain ASCII, the most of any text: a table says what each byte folds to.
            const char folded = asciiFolded[byte];
            ++at_;
            if (folded != 0) {
                word[length++] = folded;
                continue;
            }
            if (length > 0) break;
            continue;
        }
        const Utf8Char decoded = decodeUtf8At(text_, at_);
        if (decoded.used == 0) {
            ++at_;
            if (length > 0) break;
            continue;
        }
        at_ += decoded.used;
        const char32_t c = decoded.codePoint;
        if (const std::string_view folded = foldedLatinLetter(c); !folded.empty()) {
            for (const char letter : folded)
                word[length++] = letter;
        } else if (isOtherLetter(c) && c <= 0xFFFF) {
            std::string letter;
            appendUtf8(letter, c);
            for (const char part : letter)
                word[length++] = part;
        } else if (length > 0) {
            break;
        }
    }
    return {word, length};
}

void appendFoldedWords(std::string& out, std::string_view utf8) {
    FoldedWords words(utf8);
    for (std::string_view word = words.next(); !word.empty(); word = words.next()) {
        if (!out.empty()) out += ' ';
        out += word;
    }
}

std::vector<std::string> searchWords(std::string_view utf8) {
    std::vector<std::string> found;
    FoldedWords words(utf8);
    for (std::string_view word = words.next(); !word.empty(); word = words.next())
        found.emplace_back(word);
    return found;
}

std::string foldedText(std::string_view utf8) {
    std::string text;
    appendFoldedWords(text, utf8);
    return text;
}

}  // namespace merlanto
