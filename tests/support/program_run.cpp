#include "support/program_run.h"

#include "base/program_end.h"
#include "console/console.h"
#include "shell/menu_state.h"
#include "shell/program.h"
#include "support/buffer_reset.h"

namespace merlanto::test {

namespace {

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
        return {Ending::terminated, 128 + terminated.signal, ""};
    }
}

}  // namespace

void startFresh(ScriptedTerminal& terminal) {
    startConsole(terminal);
    menu = MenuState{};
    resetRecordBuffers();
}

RunOutcome runWholeProgram(ScriptedTerminal& terminal) {
    startFresh(terminal);
    return run([] { runProgram(); });
}

RunOutcome runCommand(void (*command)()) {
    return run([command] { command(); });
}

}  // namespace merlanto::test
