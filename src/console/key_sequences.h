// What the sequences a terminal sends are made of and what they mean: the byte classes of a
// control sequence, its parts, and the PC scan code of a key sequence by the xterm and VT220
// conventions. Pure logic, for the input decoder.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace merlanto {

bool isParameterByte(std::uint8_t byte);
bool isIntermediateByte(std::uint8_t byte);
bool isFinalByte(std::uint8_t byte);

// The parts of a control sequence "\e[" prefix parameters intermediates final.
struct ControlSequence {
    std::uint8_t prefix = 0;   // '<', '=', '>' or '?' when the parameters begin with one
    std::vector<int> numbers;  // -1 for a parameter left empty
    std::string intermediates;
    std::uint8_t final = 0;
    bool wellFormed = true;
};

// `body`: the bytes after "\e[", the final byte included.
ControlSequence parseControlSequence(std::string_view body);

// The PC scan code of a key sequence: the final letter of a cursor key, or the number before
// "~"; -1 for a sequence that is no PC key.
int scanCodeOfSequence(int number, std::uint8_t final);

}  // namespace merlanto
