// The signals the program answers, all in one place. Ctrl-C (SIGINT, or the byte the terminal
// sends for it) is the break key; SIGTERM, SIGHUP and SIGQUIT ask the program to end; SIGWINCH
// tells of a new window size. Their handlers only note what came and wake a waiting read. A crash
// signal (SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL) first puts the terminal back in its normal
// modes, then ends the process as that signal does.
#pragma once

#include <termios.h>

#include <string_view>

namespace merlanto::signals {

// Installs the handlers; to be called before the terminal library starts, so that it leaves
// these signals to the program.
void install();

bool breakRequested();
// The break key read as a byte from the terminal.
void requestBreak();
// The signal that asked the program to end, or 0.
int terminateSignal();
// The program is to end as if on this signal (the terminal went away without a hang-up, say).
void requestTerminate(int signal);
// Whether the window size changed since the last call.
bool takeResize();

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
