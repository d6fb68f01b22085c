// Runs the whole program, or one command, on a counter of a scripted terminal, and tells how the
// run ended.
#pragma once

#include <string>

#include "console/console.h"
#include "console/mouse.h"
#include "screens/counter_session.h"
#include "shell/menu_state.h"
#include "support/scripted_terminal.h"

namespace merlanto::test {

enum class Ending { returned, scriptEnded, exited, runtimeError, breakKey, terminated };

struct RunOutcome {
    Ending ending = Ending::returned;
    int status = 0;       // exit status for exited, error number for runtimeError
    std::string message;  // what main would print
};

// A counter as at program start, with a console, a mouse and a menu state of its own, bound to
// the terminal.
struct FreshCounter {
    explicit FreshCounter(ScriptedTerminal& terminal)
        : console(terminal), mouse(terminal), counter(console, mouse) {}

    Console console;
    Mouse mouse;
    CounterSession counter;
    MenuState menu;
};

// The whole program from start-up on the counter and its menu state, until it ends or the
// script runs out.
RunOutcome runWholeProgram(FreshCounter& fresh);
// The same on a fresh counter, for a test that looks only at the terminal and the files.
RunOutcome runWholeProgram(ScriptedTerminal& terminal);

// One command on the counter as it stands.
RunOutcome runCommand(CounterSession& counter, void (*command)(CounterSession&));

}  // namespace merlanto::test
