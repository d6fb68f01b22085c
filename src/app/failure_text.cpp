#include "app/failure_text.h"

#include <string>

#include "store/error_numbers.h"

namespace merlanto {

namespace {

std::string causeOf(int number) {
    switch (number) {
        case error_number::fileNotFound:
            return "file not found";
        case error_number::pathNotFound:
            return "folder not found";
        case error_number::tooManyOpenFiles:
            return "too many open files";
        case error_number::accessDenied:
            return "access denied";
        case error_number::readPastEnd:
            return "read past the end";
        case error_number::diskWriteError:
            return "write failed (disk full?)";
        case error_number::writeProtected:
            return "write-protected";
        case error_number::driveNotReady:
            return "device not ready";
        default:
            return "input/output failure";
    }
}

}  // namespace

std::string failureText(const RuntimeError& error) {
    return "cannot " + error.place + ": " + causeOf(error.number) + " (error " +
           std::to_string(error.number) + ")";
}

}  // namespace merlanto
