// The signals the program answers, all in one place. Their handlers only note what came and wake
// a waiting read; the terminal acts on it at its next look at the input.
//
// - Ctrl-C (SIGINT, or the byte the terminal sends for it) is the break key.
// - Every other signal whose default would end the process without a crash (SIGTERM, SIGHUP,
//   SIGQUIT, SIGUSR1, SIGALRM, SIGPIPE, SIGXCPU, the real-time signals...) asks the program to
//   end: it puts the terminal back and ends with 128 + the signal's number. The first request,
//   break key included, decides how it ends.
// - A crash signal (SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS) puts the terminal
//   back from the handler itself, on a stack of its own (a stack overflow leaves none), then
//   ends the process as that signal does.
// - SIGTSTP asks the program to give the terminal back and stop; SIGCONT tells it that it goes
//   on; SIGWINCH that the window may have a new size.
// - SIGXFSZ is ignored: a write beyond the file-size limit fails as a write, and the program
//   reports it as it reports a full disk.
#pragma once

#include <termios.h>

#include <string_view>

namespace merlanto::signals {

// Installs the handlers, once for the process.
void install();

// For the command line, which installs none of the handlers: a write beyond the file-size limit
// fails as a write (EFBIG, reported as a failed write) instead of killing the program.
void ignoreFileSizeLimit();

// What asked the program to end first: nothing (0), the break key (breakKey), or a signal.
inline constexpr int breakKey = -1;
int endRequest();
// The break key read as a byte from the terminal.
void requestBreak();
// The program is to end as if on this signal (the terminal went away without a hang-up, say).
void requestTerminate(int signal);

// Whether the window size may have changed since the last call.
bool takeResize();
// Whether a stop was asked for (SIGTSTP) since the last call.
bool takeStopRequest();
// Whether the program was continued (SIGCONT) since the last call.
bool takeContinued();
// Stops the process as SIGTSTP does by default, and returns once it is continued (at once when
// nobody could continue it: then the system does not stop it).
void stopNow();
// While a child program has the terminal, SIGTSTP stops the program at once, with nothing to
// put back; `asUsual` false gives it back to the program's handler.
void stopAsUsual(bool asUsual);

// A descriptor that is readable once any of these signals arrived; drainWake empties it.
int wakeDescriptor();
void drainWake();

// What a crash writes to the terminal descriptor `fd` (the escape sequences that end the
// program's modes, at most 1 KB) and the terminal modes it sets there again. Safe to call again
// at any time; the latest call is what a crash uses.
void armCrashRestore(int fd, std::string_view bytes, const termios& normalModes);
// A crash then leaves the terminal as it is (it belongs to a child program, or is restored).
void disarmCrashRestore();

}  // namespace merlanto::signals
