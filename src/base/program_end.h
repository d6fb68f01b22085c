// The ways the program ends other than returning from main: each is thrown where it happens and
// caught in main, which restores the terminal, prints what the shop keeper should see and exits.
// The I/O-error stop is also caught where a failed file is no end: the command line tells it in
// words and goes on or ends with status 1, and the catalogue server's threads log it and go on
// with the shop as they read it last.
#pragma once

#include <stdexcept>
#include <string>

namespace merlanto {

// The shop keeper left the program; status 0 in normal use.
struct ProgramExit {
    int status = 0;
};

// The I/O-error stop: a console or file operation failed. Printed as
// "Runtime error 002 at open nuevas.mto." and the number becomes the exit status. A standard
// exception (what() is that line without its end), so that a handler of any exception tells
// what failed; a handler meant for it comes before one of std::exception.
struct RuntimeError : std::runtime_error {
    RuntimeError(int errorNumber, std::string failedPlace);

    int number = 0;
    std::string place;  // the operation and its file: "open nuevas.mto"
};

// Ctrl-Break (Ctrl-C on a terminal): ends with "^C" and status 255.
struct Break {};

// SIGTERM or SIGHUP: the terminal is restored and the program ends with 128 + signal.
struct Terminated {
    int signal = 0;
};

// The text main prints for an I/O-error stop, line break included.
std::string runtimeErrorMessage(const RuntimeError& error);

}  // namespace merlanto
