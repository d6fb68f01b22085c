// The ways the commands ask: a typed answer on the line being edited (a text cut to its field,
// a number of 32 or 16 bits), a prompt with its answer on the next line, one number in the
// small question panel, and the yes/no answers, as one key or as a typed line. Every answer
// discards the rest of its line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/console.h"
#include "store/short_string.h"

namespace merlanto {

// The answer typed into a text field: its first N characters.
template <std::size_t N>
void readTextAnswer(Console& console, ShortString<N>& field) {
    field.assign(console.readText(N));
    console.skipLine();
}

std::int32_t readNumberAnswer(Console& console);
// For a field kept in 16 bits: a number outside -32768..32767 is refused and typed again.
std::int16_t readShortNumberAnswer(Console& console);

// The prompt on its own line, then the answer typed on the next one into the field.
template <std::size_t N>
void askText(Console& console, std::string_view prompt, ShortString<N>& field) {
    console.writeText(prompt);
    console.endLine();
    readTextAnswer(console, field);
}
void askNumber(Console& console, std::string_view prompt, std::int32_t& field);

// The small question panel with one number question in it: an empty line, the prompt, and the
// answer on the row below it.
std::int32_t askInSmallPanel(Console& console, std::string_view prompt);
std::int16_t askShortInSmallPanel(Console& console, std::string_view prompt);

// A yes/no answer as one key: s or S is yes, every other key no. An extended key is one "no",
// both its bytes taken, so its scan code answers nothing else.
bool readYesKey(Console& console);
// A yes/no answer as a typed line: yes when its first character is s or S.
bool readYesLine(Console& console);

}  // namespace merlanto
