/*
 * Turns the errno value of a failed system call into one of the program's error numbers and throws
 * it with the operation and the file's name. Several causes share a number, so the errno itself
 * cannot be told from what is thrown.
 */
#include "store/error_numbers.h"

#include <cerrno>

#include "base/program_end.h"

namespace merlanto {

int errorNumberFor(int systemError) {
    switch (systemError) {
        case ENOENT:
            return error_number::fileNotFound;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return error_number::pathNotFound;
        case EMFILE:
        case ENFILE:
            return error_number::tooManyOpenFiles;
        case EACCES:
        case EPERM:
        case EISDIR:
        case ETXTBSY:
        case EEXIST:
        case EMLINK:
            return error_number::accessDenied;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return error_number::diskWriteError;
        case EBADF:
            return error_number::fileNotOpen;
        case EROFS:
            return error_number::writeProtected;
        case ENXIO:
        case ENODEV:
        case ENOMEDIUM:
            return error_number::driveNotReady;
        // Values not listed, such as EIO, end here, so there is a number for whatever comes in.
        default:
            return error_number::generalFailure;
    }
}

// The place is the operation, one blank and the name: "write" and "A.DAT" give "write A.DAT".
void stopWithError(int number, std::string_view operation, std::string_view fileName) {
    std::string place(operation);
    place += ' ';
    place += fileName;
    throw RuntimeError{number, std::move(place)};
}

void stopWithSystemError(int systemError, std::string_view operation, std::string_view fileName) {
    stopWithError(errorNumberFor(systemError), operation, fileName);
}

}  // namespace merlanto
