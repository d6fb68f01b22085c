// The program's spine: start-up, the first screen and the main loop on the menu bar, over the
// counter's session and the menu state the main loop owns.
#pragma once

#include "console/terminal.h"
#include "screens/counter_session.h"
#include "shell/menu_state.h"

namespace merlanto {

// Runs the program on the terminal, with a console, a mouse, a counter's session and a menu
// state of its own; ends only by throwing ProgramExit, RuntimeError, Break or Terminated
// (program_end.h).
[[noreturn]] void runProgram(Terminal& terminal);

// The same on a session and a menu state made by the caller, which can look at them afterwards.
[[noreturn]] void runProgram(CounterSession& counter, MenuState& menu);

// The one exit sequence: the pointer hidden, the screen cleared in white, status 0.
[[noreturn]] void leaveProgram(CounterSession& counter);

}  // namespace merlanto
