/*
 * Builds the one-line text of an I/O-error stop, shared by what() and the message main prints.
 */
#include "base/program_end.h"

#include <cstdio>
#include <utility>

namespace merlanto {

namespace {

// "Runtime error 002 at open nuevas.mto."
std::string stopLine(int number, const std::string& place) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%03d", number);
    return "Runtime error " + std::string(digits) + " at " + place + ".";
}

}  // namespace

// The base is initialised first, so stopLine reads failedPlace before the last initialiser moves
// it away.
RuntimeError::RuntimeError(int errorNumber, std::string failedPlace)
    : std::runtime_error(stopLine(errorNumber, failedPlace)),
      number(errorNumber),
      place(std::move(failedPlace)) {}

std::string runtimeErrorMessage(const RuntimeError& error) {
    return stopLine(error.number, error.place) + "\n";
}

}  // namespace merlanto
