/*
 * Sets the user's language, then lets the command line settle the run; the full screen starts only
 * when that yields no status. The exception that ends the screen program decides the exit status,
 * and the terminal is restored before any message is written, as curses would otherwise still own
 * the screen.
 */
#include "app/program_main.h"

#include <cstdio>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/command_line.h"
#include "app/user_language.h"
#include "base/program_end.h"
#include "console/curses_terminal.h"
#include "console/signals.h"
#include "shell/program.h"

namespace merlanto {

int merlantoMain(int argc, char** argv) {
    useUserLanguage();
    signals::ignoreFileSizeLimit();
    if (const std::optional<int> status = runCommandLine(argc, argv)) return *status;

    // Declared outside both try blocks, so the handlers below can still restore it.
    std::optional<CursesTerminal> terminal;
    try {
        terminal.emplace();
    } catch (const std::runtime_error& error) {
        std::fprintf(stderr, "merlanto: %s\n", error.what());
        return 1;
    }

    int status = 0;
    std::string message;
    try {
        runProgram(*terminal);
    } catch (const ProgramExit& exit) {
        status = exit.status;
    } catch (const RuntimeError& error) {
        status = error.number;
        message = runtimeErrorMessage(error);
    } catch (const Break&) {
        status = 255;
        message = "^C\n";
    } catch (const Terminated& terminated) {
        // The shell's convention: SIGTERM, 15, gives 143.
        status = 128 + terminated.signal;
    } catch (const std::exception& error) {
        terminal->restore();
        std::fprintf(stderr, "merlanto: %s\n", error.what());
        return 1;
    }
    terminal->restore();
    std::fputs(message.c_str(), stdout);
    return status;
}

}  // namespace merlanto
