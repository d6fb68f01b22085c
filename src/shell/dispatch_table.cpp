#include "shell/dispatch_table.h"

#include "console/console.h"
#include "console/drawing.h"
#include "console/mouse.h"
#include "members/member_commands.h"
#include "shell/clock.h"
#include "shell/command_shell.h"
#include "shell/menu_state.h"
#include "shell/program.h"

namespace merlanto {

// One line per menu position; a command not yet in the program is nullptr.
const std::array<std::array<DispatchEntry, kItemCount>, kMenuCount> kDispatchTable = {{
    {{
        {Before::panel, "Nueva pelicula", nullptr},  // enterNewMovie
        {Before::panel, "Nuevo juego", nullptr},     // enterNewGame
        {Before::panel, "", nullptr},                // runCalculator
        {Before::nothing, "", runCommandShell},      // runCommandShell
        {Before::leave, "", nullptr},                // " Salir al Dos"
    }},
    {{
        {Before::panel, "", enterNewMember},      // enterNewMember
        {Before::nothing, "", findMemberByDni},   // findMemberByDni
        {Before::panel, "", listMembers},         // listMembers
        {Before::nothing, "", deleteAllMembers},  // deleteAllMembers
        {Before::nothing, "", showTime},          // showTime
    }},
    {{
        {Before::panel, "Listado de juegos", nullptr},  // listGames
        {Before::nothing, "", nullptr},                 // listMoviesOfYear
        {Before::emptyPosition, "", nullptr},
        {Before::hiddenPanel, "Vale", nullptr},  // listAllMovies
        {Before::nothing, "", nullptr},          // searchMovieByCode
    }},
    {{
        {Before::nothing, "", nullptr},  // rentMovie
        {Before::nothing, "", nullptr},  // returnMovie
        {Before::nothing, "", nullptr},  // changeMovieData
        {Before::nothing, "", nullptr},  // rentGame
        {Before::nothing, "", nullptr},  // returnGame
    }},
    {{
        {Before::nothing, "", nullptr},  // showHelpIndex
        {Before::emptyPosition, "", nullptr},
        {Before::nothing, "", nullptr},  // showMenuHelp
        {Before::nothing, "", nullptr},  // showProblemsHelp
        {Before::nothing, "", nullptr},  // showAbout
    }},
}};

void runChosenEntry() {
    const DispatchEntry& entry = kDispatchTable[menu.currentMenu][menu.currentItem];
    if (entry.before == Before::leave) leaveProgram();
    if (entry.command == nullptr) {
        pause(1);
        return;
    }
    switch (entry.before) {
        case Before::panel:
            mouseHide();
            drawPanel(1, 3, 80, 23, entry.panelTitle);
            mouseShow();
            entry.command();
            break;
        case Before::hiddenPanel:
            mouseHide();
            drawPanel(1, 3, 80, 23, entry.panelTitle);
            entry.command();
            mouseShow();
            break;
        default:
            entry.command();
            break;
    }
}

}  // namespace merlanto
