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
#include "store/record_buffers.h"

namespace merlanto {

void listGames() {
    const WholeScreenOnReturn wholeScreenOnReturn;
    mouseHide();
    setWindow(2, 5, 40, 17);
    writeText(" Listado de los juegos ");
    endLine();
    endLine();
    const std::int64_t gamesRead = pageThroughRecords(GAMES_FILE, currentGame, [] {
        mouseHide();
        writeGameCard();
    });
    // An empty file gets a notice, so the shop keeper sees the listing ran and found nothing.
    if (gamesRead == 0) {
        writeText(" No se han encontrado juegos");
        endLine();
        waitWholeKey();
    }
}

}  // namespace merlanto
