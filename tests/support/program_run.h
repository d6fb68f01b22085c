// Runs the whole program, or one command, on a scripted terminal with fresh state, and tells how
// the run ended.
#pragma once

#include <string>

#include "support/scripted_terminal.h"

namespace merlanto::test {

enum class Ending { returned, scriptEnded, exited, runtimeError, breakKey, terminated };

struct RunOutcome {
    Ending ending = Ending::returned;
    int status = 0;       // exit status for exited, error number for runtimeError
    std::string message;  // what main would print
};

// Fresh console, menu state and record buffers, bound to the terminal.
void startFresh(ScriptedTerminal& terminal);

// The whole program from start-up, until it ends or the script runs out.
RunOutcome runWholeProgram(ScriptedTerminal& terminal);

// One command on the current state (call startFresh first for a fresh one).
RunOutcome runCommand(void (*command)());

}  // namespace merlanto::test
