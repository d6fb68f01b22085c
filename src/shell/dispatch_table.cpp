/*
 * Turns a menu position into the work behind it. The two indexes in the global menu state select
 * one row of a constant table, and the row says how the screen is prepared, which title its panel
 * carries and which function runs. Leaving and empty positions are dealt with before the switch,
 * because their rows hold no function to call. A row is tied to its menu position by its order
 * alone, so rows can't be moved or dropped on their own.
 */
#include "shell/dispatch_table.h"

#include "console/console.h"
#include "console/mouse.h"
#include "games/game_commands.h"
#include "members/member_commands.h"
#include "movies/movie_commands.h"
#include "screens/drawing.h"
#include "shell/command_shell.h"
#include "shell/menu_state.h"
#include "shell/program.h"
#include "tools/calculator.h"
#include "tools/clock.h"
#include "tools/help_screens.h"

namespace merlanto {

// One line per menu position, in menu and position order.
const std::array<std::array<DispatchEntry, kItemCount>, kMenuCount> kDispatchTable = {{
    {{
        {Before::panel, "Nueva pelicula", enterNewMovie},
        {Before::panel, "Nuevo juego", enterNewGame},
        {Before::panel, "", runCalculator},
        {Before::nothing, "", runCommandShell},
        {Before::leave, "", nullptr},
    }},
    {{
        {Before::panel, "", enterNewMember},
        {Before::nothing, "", findMemberByDni},
        {Before::panel, "", listMembers},
        {Before::nothing, "", deleteAllMembers},
        {Before::nothing, "", showTime},
    }},
    {{
        {Before::panel, "Listado de juegos", listGames},
        {Before::nothing, "", listMoviesOfYear},
        {Before::emptyPosition, "", nullptr},
        {Before::hiddenPanel, "Vale", listAllMovies},
        {Before::nothing, "", searchMovieByCode},
    }},
    {{
        {Before::nothing, "", rentMovie},
        {Before::nothing, "", returnMovie},
        {Before::nothing, "", changeMovieData},
        {Before::nothing, "", rentGame},
        {Before::nothing, "", returnGame},
    }},
    {{
        {Before::nothing, "", showHelpIndex},
        {Before::emptyPosition, "", nullptr},
        {Before::nothing, "", showMenuHelp},
        {Before::nothing, "", showProblemsHelp},
        {Before::nothing, "", showAbout},
    }},
}};

void runChosenEntry() {
    // Menu 2, position 3 gives the hiddenPanel row titled "Vale", which runs listAllMovies.
    // Neither index is checked, so both must already be in range.
    const DispatchEntry& entry = kDispatchTable[menu.currentMenu][menu.currentItem];
    // Control must not come back from this call: the row's command is null, and the default case
    // below would call it.
    if (entry.before == Before::leave) leaveProgram();
    if (entry.before == Before::emptyPosition) {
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
