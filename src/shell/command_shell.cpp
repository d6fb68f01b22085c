// The command shell: which interpreter to run is decided here; the terminal hands itself over,
// runs it and takes itself back.
#include "shell/command_shell.h"

#include <csignal>

#include "base/program_end.h"
#include "screens/drawing.h"
#include "screens/screen_frame.h"
#include "shell/program_search.h"

namespace merlanto {

void runCommandShell(CounterSession& counter) {
    Console& console = counter.console;
    console.clearWindow();
    console.writeText("Teclee EXIT para volver");
    console.endLine();
    const std::vector<std::string> choices = interpreterChoices();
    ChildOutcome outcome;
    if (!choices.empty()) {
        // The message must be on the terminal before the child takes it over.
        console.presentScreen();
        outcome = console.terminal().runChild(choices);
    }
    // The program ends as the hang-up would have ended it, instead of waiting on a terminal
    // that is gone.
    if (!outcome.terminalKept) throw Terminated{SIGHUP};
    if (!outcome.started) {
        console.clearWindow();
        console.writeText(" No se puede ejecutar el interprete de comandos");
        console.waitWholeKey();
    }
    console.clearWindow();
    drawScreenFrame(console);
    drawPlainBackdrop(console);
    drawBackdrop(console);
}

}  // namespace merlanto
