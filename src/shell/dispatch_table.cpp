#include "shell/dispatch_table.h"

#include "console/console.h"
#include "console/drawing.h"
#include "console/mouse.h"
#include "movies/movie_commands.h"
#include "shell/menu_state.h"
#include "shell/program.h"

namespace merlanto {

// One line per menu position; a command not yet in the program is nullptr.
const std::array<std::array<DispatchEntry, kItemCount>, kMenuCount> kDispatchTable = {{
    {{
        {Before::panel, "Nueva pelicula", enterNewMovie},  // enterNewMovie
        {Before::panel, "Nuevo juego", nullptr},     // enterNewGame
        {Before::panel, "", nullptr},                // runCalculator
        {Before::nothing, "", nullptr},              // runCommandShell
        {Before::leave, "", nullptr},                // " Salir al Dos"
    }},
    {{
        {Before::panel, "", nullptr},    // enterNewMember
        {Before::nothing, "", nullptr},  // findMemberByDni
        {Before::panel, "", nullptr},    // listMembers
        {Before::nothing, "", nullptr},  // deleteAllMembers
        {Before::nothing, "", nullptr},  // showTime
    }},
    {{
        {Before::panel, "Listado de juegos", nullptr},  // listGames
        {Before::nothing, "", listMoviesOfYear},                 // listMoviesOfYear
        {Before::emptyPosition, "", nullptr},
        {Before::hiddenPanel, "Vale", listAllMovies},  // listAllMovies
        {Before::nothing, "", searchMovieByCode},          // searchMovieByCode
    }},
    {{
        {Before::nothing, "", rentMovie},  // rentMovie
        {Before::nothing, "", returnMovie},  // returnMovie
        {Before::nothing, "", changeMovieData},  // changeMovieData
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
