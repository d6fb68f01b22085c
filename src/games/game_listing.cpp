// " Listar juegos": pages through "juegos.mto" in file order, one game a page, in the left half
// of the panel the main loop has drawn, until the file ends or the shop keeper presses Esc.
#include <cstdint>

#include "console/console.h"
#include "console/mouse.h"
#include "games/game_commands.h"
#include "games/game_fields.h"
#include "screens/panels.h"
#include "screens/record_pages.h"
#include "store/file_steps.h"

namespace merlanto {

void listGames(CounterSession& counter) {
    Console& console = counter.console;
    const WholeScreenOnReturn wholeScreenOnReturn{console};
    counter.mouse.hide();
    console.setWindow(2, 5, 40, 17);
    console.writeText(" Listado de los juegos ");
    console.endLine();
    console.endLine();
    const std::int64_t gamesRead =
        pageThroughRecords(counter, GAMES_FILE, counter.currentGame, [&] {
            counter.mouse.hide();
            writeGameCard(console, counter.currentGame);
        });
    // An empty file gets a notice, so the shop keeper sees the listing ran and found nothing.
    if (gamesRead == 0) {
        console.writeText(" No se han encontrado juegos");
        console.endLine();
        console.waitWholeKey();
    }
}

}  // namespace merlanto
