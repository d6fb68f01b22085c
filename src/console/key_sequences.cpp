/*
 * Splits the body of a control sequence into its parts and turns a number with its final byte into
 * a PC scan code. The functions share no state: a caller hands the parsed number and final byte to
 * the lookup itself. Failure shows in the result, as wellFormed false or as -1.
 */
#include "console/key_sequences.h"

#include <algorithm>

#include "console/pc_keys.h"

namespace merlanto {

bool isParameterByte(std::uint8_t byte) {
    return byte >= 0x30 && byte <= 0x3F;
}
bool isIntermediateByte(std::uint8_t byte) {
    return byte >= 0x20 && byte <= 0x2F;
}
bool isFinalByte(std::uint8_t byte) {
    return byte >= 0x40 && byte <= 0x7E;
}

int scanCodeOfSequence(int number, std::uint8_t final) {
    switch (final) {
        case 'A':
            return scan::up;
        case 'B':
            return scan::down;
        case 'C':
            return scan::right;
        case 'D':
            return scan::left;
        case 'H':
            return scan::home;
        case 'F':
            return scan::end;
        case 'Z':
            return scan::shiftTab;
        case 'P':
        case 'Q':
        case 'R':
        case 'S':
            return scan::function(1 + (final - 'P'));
        // Only "~" goes on to the number; for the letters above, the number is ignored.
        case '~':
            break;
        default:
            return -1;
    }
    switch (number) {
        case 1:
        case 7:
            return scan::home;
        case 2:
            return scan::insert;
        case 3:
            return scan::del;
        case 4:
        case 8:
            return scan::end;
        case 5:
            return scan::pageUp;
        case 6:
            return scan::pageDown;
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
            return scan::function(1 + (number - 11));
        case 17:
        case 18:
        case 19:
        case 20:
        case 21:
            // The numbers skip 16 and 22, so F6 to F10 need their own base: 20 gives function(9),
            // scan code 67.
            return scan::function(6 + (number - 17));
        case 23:
            return scan::f11;
        case 24:
            return scan::f12;
        default:
            return -1;
    }
}

ControlSequence parseControlSequence(std::string_view body) {
    ControlSequence parsed;
    std::size_t at = 0;
    if (at < body.size() && body[at] >= '<' && body[at] <= '?') {
        parsed.prefix = static_cast<std::uint8_t>(body[at]);
        ++at;
    }
    bool inNumber = false;
    // Stops before the last byte, which is the final: "1;5A" gives numbers 1 and 5, final 'A'.
    for (; at + 1 < body.size(); ++at) {
        const auto byte = static_cast<std::uint8_t>(body[at]);
        if (byte >= '0' && byte <= '9') {
            if (!inNumber) parsed.numbers.push_back(0);
            inNumber = true;
            int& number = parsed.numbers.back();
            // The cap keeps a long run of digits from overflowing the int.
            number = std::min(number * 10 + (byte - '0'), 100000);
        } else if (byte == ';' && parsed.intermediates.empty()) {
            // A semicolon with no digits before it records an empty parameter: ";5H" gives -1 and
            // 5. An empty one after the last semicolon adds no entry.
            if (!inNumber) parsed.numbers.push_back(-1);
            inNumber = false;
        } else if (isIntermediateByte(byte)) {
            parsed.intermediates.push_back(static_cast<char>(byte));
        } else {
            parsed.wellFormed = false;
        }
    }
    parsed.final = body.empty() ? 0 : static_cast<std::uint8_t>(body.back());
    return parsed;
}

}  // namespace merlanto
