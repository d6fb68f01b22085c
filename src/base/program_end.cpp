/*
 * Joins an error's zero-padded number and its place into one line.
 */
#include "base/program_end.h"

#include <cstdio>

namespace merlanto {

std::string runtimeErrorMessage(const RuntimeError& error) {
    // Fits any 32-bit int: at most 11 characters plus the terminator.
    char number[16];
    std::snprintf(number, sizeof number, "%03d", error.number);
    return "Runtime error " + std::string(number) + " at " + error.place + ".\n";
}

}  // namespace merlanto
