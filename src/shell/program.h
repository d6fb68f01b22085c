// The program's spine: start-up, the first screen and the main loop on the menu bar.
#pragma once

namespace merlanto {

// Runs the program on the console that startConsole bound; ends only by throwing ProgramExit,
// RuntimeError, Break or Terminated (program_end.h).
[[noreturn]] void runProgram();

// The one exit sequence: the pointer hidden, the screen cleared in white, status 0.
[[noreturn]] void leaveProgram();

}  // namespace merlanto
