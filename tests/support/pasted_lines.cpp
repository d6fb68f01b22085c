#include "support/pasted_lines.h"

#include <array>
#include <string_view>

#include "base/cp437.h"

namespace merlanto::test {

namespace {

// The menu bar's 1 opens Nuevo and its Enter chooses the new movie; then title, year, genre,
// duration, director, cast, rating, quantity, code and price. Every line is padded to 76
// characters after a blank, which a number question drops.
constexpr std::array<std::string_view, 12> kAnswers = {
    "1", "", "Pegada", "2001", "Drama", "90 min", "Autora", "Reparto", "4", "1", "9", "100"};
constexpr std::size_t kLineLength = 76;
constexpr std::string_view kFirstLine = "1\tAño de la pegada";

std::string padded(std::string_view answer) {
    if (answer.empty()) return {};
    std::string line(answer);
    line += ' ';
    line.append(kLineLength - line.size(), 'x');
    return line;
}

}  // namespace

std::string pastedLines() {
    std::string block = padded(kFirstLine) + "\n";
    for (std::size_t line = 1; line < kPastedLineEnds; ++line)
        block += padded(kAnswers[line % kAnswers.size()]) + "\n";
    return block;
}

std::string firstPastedLineAsTyped() {
    std::string line = padded(kFirstLine);
    line.erase(line.find('\t'), 1);
    line.replace(line.find("ñ"), std::string_view("ñ").size(), "ñ"_cp);
    return line;
}

}  // namespace merlanto::test
