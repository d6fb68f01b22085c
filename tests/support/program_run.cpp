/*
 * Runs the whole program or one command and turns a normal return, or one of five exceptions, into
 * a RunOutcome that a test can compare. Both kinds of run share one catch list.
 */
#include "support/program_run.h"

#include "base/program_end.h"
#include "shell/program.h"

namespace merlanto::test {

namespace {

// Other exceptions, such as one thrown by a script action, are not caught here.
template <class Body>
RunOutcome run(Body&& body) {
    try {
        body();
        return {Ending::returned, 0, ""};
    } catch (const ScriptEnded&) {
        return {Ending::scriptEnded, 0, ""};
    } catch (const ProgramExit& exit) {
        return {Ending::exited, exit.status, ""};
    } catch (const RuntimeError& error) {
        return {Ending::runtimeError, error.number, runtimeErrorMessage(error)};
    } catch (const Break&) {
        return {Ending::breakKey, 255, "^C\n"};
    } catch (const Terminated& terminated) {
        // Follows the shell's convention: signal 15 gives status 143.
        return {Ending::terminated, 128 + terminated.signal, ""};
    }
}

}  // namespace

RunOutcome runWholeProgram(FreshCounter& fresh) {
    return run([&fresh] { runProgram(fresh.counter, fresh.menu); });
}

RunOutcome runWholeProgram(ScriptedTerminal& terminal) {
    FreshCounter fresh(terminal);
    return runWholeProgram(fresh);
}

RunOutcome runCommand(CounterSession& counter, void (*command)(CounterSession&)) {
    return run([&counter, command] { command(counter); });
}

}  // namespace merlanto::test
