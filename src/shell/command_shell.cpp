// The command shell: which interpreter to run is decided here; the terminal hands itself over,
// runs it and takes itself back.
#include "shell/command_shell.h"

#include <csignal>

#include "base/program_end.h"
#include "console/console.h"
#include "screens/drawing.h"
#include "screens/screen_frame.h"
#include "shell/program_search.h"

namespace merlanto {

void runCommandShell() {
    clearWindow();
    writeText("Teclee EXIT para volver");
    endLine();
    const std::vector<std::string> choices = interpreterChoices();
    ChildOutcome outcome;
    if (!choices.empty()) {
        // The message must be on the terminal before the child takes it over.
        presentScreen();
        outcome = consoleTerminal().runChild(choices);
    }
    // The program ends as the hang-up would have ended it, instead of waiting on a terminal
    // that is gone.
    if (!outcome.terminalKept) throw Terminated{SIGHUP};
    if (!outcome.started) {
        clearWindow();
        writeText(" No se puede ejecutar el interprete de comandos");
        waitWholeKey();
    }
    clearWindow();
    drawScreenFrame();
    drawPlainBackdrop();
    drawBackdrop();
}

}  // namespace merlanto
