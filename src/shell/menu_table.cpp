/*
 * Holds what each menu position shows and does, and runs the chosen one. The drawing and the mouse
 * tests index the same table as runChosenEntry, so a row's place fixes both where it stands on the
 * screen and which command it starts. Box and item columns count from 1, press areas from 0. A row
 * whose command is nullptr must be marked leave or emptyPosition, because the other kinds call the
 * pointer without a check.
 */
#include "shell/menu_table.h"

#include "base/cp437.h"
#include "console/pc_keys.h"
#include "games/game_commands.h"
#include "members/member_commands.h"
#include "movies/movie_commands.h"
#include "screens/drawing.h"
#include "shell/command_shell.h"
#include "shell/program.h"
#include "tools/calculator.h"
#include "tools/clock.h"
#include "tools/help_screens.h"

namespace merlanto {

// In the order of kMenuTitles: box left and right, item column, items.
const std::array<MenuLayout, kMenuCount> kMenus = {{
    // Nuevo
    {1,
     33,
     3,
     {{
         {" Nueva pelicula de alquiler", {3, 27}, Before::panel, "Nueva pelicula", enterNewMovie},
         {" Nuevo juego", {3, 13}, Before::panel, "Nuevo juego", enterNewGame},
         {" Calculadora", {3, 13}, Before::panel, "", runCalculator},
         {" Ms Dos Shell", {3, 14}, Before::nothing, "", runCommandShell},
         {" Salir al Dos", {3, 14}, Before::leave, "", nullptr},
     }}},
    // Socio
    {12,
     36,
     14,
     {{
         {" Nuevo socio", {14, 24}, Before::panel, "", enterNewMember},
         {" Buscar socio", {14, 27}, Before::nothing, "", findMemberByDni},
         {" Listar socios", {14, 25}, Before::panel, "", listMembers},
         {" Borrar todos socios", {14, 26}, Before::nothing, "", deleteAllMembers},
         {" Hora ", {14, 23}, Before::nothing, "", showTime},
     }}},
    // Listar
    {28,
     52,
     30,
     {{
         {" Listar juegos", {30, 42}, Before::panel, "Listado de juegos", listGames},
         {" Listar por año"_cp, {30, 42}, Before::nothing, "", listMoviesOfYear},
         {"", {30, 40}, Before::emptyPosition, "", nullptr},
         {" Listar peliculas", {30, 44}, Before::hiddenPanel, "Vale", listAllMovies},
         {" Buscar pelicula", {30, 43}, Before::nothing, "", searchMovieByCode},
     }}},
    // Cambios
    {40,
     65,
     42,
     {{
         {" Alquilar pelicula", {41, 58}, Before::nothing, "", rentMovie},
         {" Devolver pelicula", {41, 60}, Before::nothing, "", returnMovie},
         {" Cambiar datos pelicula", {41, 63}, Before::nothing, "", changeMovieData},
         {" Alquilar juego", {41, 55}, Before::nothing, "", rentGame},
         {" Devolver juego", {41, 55}, Before::nothing, "", returnGame},
     }}},
    // Ayuda
    {55,
     79,
     58,
     {{
         {" Indice", {57, 63}, Before::nothing, "", showHelpIndex},
         {"", {57, 67}, Before::emptyPosition, "", nullptr},
         {" Uso de los Menus", {57, 74}, Before::nothing, "", showMenuHelp},
         {" Problemas", {57, 65}, Before::nothing, "", showProblemsHelp},
         {" Sobre...", {57, 65}, Before::nothing, "", showAbout},
     }}},
}};

// Compares the byte with the Alt scan code of each title's hot letter. The result is an index into
// kMenuTitles and, as both tables keep the same order, into kMenus too: Alt+L matches the L of
// Listar and gives 2.
std::optional<int> menuOpenedBy(std::uint8_t key) {
    for (int index = 0; index < kMenuCount; ++index) {
        if (key == scan::altOf(static_cast<char32_t>(kMenuTitles[index].hotLetter.front())))
            return index;
    }
    // With no menu to open, waitOnMenuBar drops the key and goes on polling.
    return std::nullopt;
}

void runChosenEntry(CounterSession& counter, const MenuState& menu) {
    const MenuItem& item = kMenus[menu.currentMenu].items[menu.currentItem];
    switch (item.before) {
        case Before::leave:
            // Control does not run on into the next case, because leaveProgram ends by throwing
            // ProgramExit.
            leaveProgram(counter);
        case Before::emptyPosition:
            // There is no command to call here; after the pause runPullDown closes the pull-down
            // just as it does after a command.
            counter.console.pause(1);
            return;
        case Before::panel:
            counter.mouse.hide();
            drawPanel(counter.console, 1, 3, 80, 23, item.panelTitle);
            counter.mouse.show();
            item.command(counter);
            return;
        case Before::hiddenPanel:
            counter.mouse.hide();
            drawPanel(counter.console, 1, 3, 80, 23, item.panelTitle);
            item.command(counter);
            // Reached only when the command returns normally; an exception thrown by it skips this
            // call.
            counter.mouse.show();
            return;
        case Before::nothing:
            // Nothing is drawn over the pull-down first, so it is still on the screen when the
            // command starts.
            item.command(counter);
            return;
    }
}

}  // namespace merlanto
