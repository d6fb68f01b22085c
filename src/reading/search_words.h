// How the catalogue compares what a customer types with what the records hold: both are cut into
// words and folded, so "pelicula", "PELÍCULA" and "Película" are one word, and "Ñandú" is
// "nandu".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace merlanto {

// The words of a UTF-8 text, folded: lower case, accents dropped (ß is "ss", æ "ae"). A word is
// a run of letters and digits; everything else separates words. Broken UTF-8 separates too.
std::vector<std::string> searchWords(std::string_view utf8);

// The folded words joined by single blanks: the form in which two texts are "the same" for a
// filter ("Comedia  Dramática" and "comedia dramatica").
std::string foldedText(std::string_view utf8);

// foldedText's words appended to `out`, each after a blank when `out` is not empty.
void appendFoldedWords(std::string& out, std::string_view utf8);

// The folded words of a text one at a time, as searchWords gives them, without a string for
// each: for the shelves, which fold millions of texts.
class FoldedWords {
  public:
    explicit FoldedWords(std::string_view utf8 = {});
    // The words of another text, in the room the words before took.
    void restart(std::string_view utf8);
    // The next word; empty at the end. The view is good until the next call.
    std::string_view next();

  private:
    std::string_view text_;
    std::size_t at_ = 0;
    std::vector<char> word_;  // the word's room, as long as the text at least
};

}  // namespace merlanto
