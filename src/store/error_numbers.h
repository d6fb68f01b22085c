// The error numbers of the I/O-error stop for the record files, and the stop itself. A failed
// file operation ends the program with "Runtime error NNN at <operation> <file>.".
//
//   2   file not found (ENOENT)
//   3   path not found (ENOTDIR, ENAMETOOLONG, ELOOP, or a missing folder on the way)
//   4   too many open files (EMFILE, ENFILE)
//   5   access denied (EACCES, EPERM, EISDIR, ETXTBSY, EEXIST when a new file is created, EMLINK
//       for a shop file to be written that has another name too)
//   100 a record read beyond the end of the file
//   101 a record write that failed: disk full (ENOSPC, EDQUOT), file too large (EFBIG), or a
//       write that wrote nothing
//   103 a file used while it is not open (also EBADF)
//   131 a seek before the first record or beyond what a position can hold
//   150 write-protected disk (EROFS)
//   152 drive not ready (ENXIO, ENODEV, ENOMEDIUM)
//   162 general failure (EIO and every other system error)
#pragma once

#include <string>
#include <string_view>

namespace merlanto {

namespace error_number {
inline constexpr int fileNotFound = 2;
inline constexpr int pathNotFound = 3;
inline constexpr int tooManyOpenFiles = 4;
inline constexpr int accessDenied = 5;
inline constexpr int readPastEnd = 100;
inline constexpr int diskWriteError = 101;
inline constexpr int fileNotOpen = 103;
inline constexpr int badSeek = 131;
inline constexpr int writeProtected = 150;
inline constexpr int driveNotReady = 152;
inline constexpr int generalFailure = 162;
}  // namespace error_number

// The shop's error number for a system error code (errno value).
int errorNumberFor(int systemError);

// The I/O-error stop: throws RuntimeError{number, "<operation> <file>"}.
[[noreturn]] void stopWithError(int number, std::string_view operation, std::string_view fileName);

// The I/O-error stop for a failed system call, numbered from its errno value.
[[noreturn]] void stopWithSystemError(int systemError, std::string_view operation,
                                      std::string_view fileName);

}  // namespace merlanto
