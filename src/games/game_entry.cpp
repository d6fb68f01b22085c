// " Nuevo juego": the five questions of a new game, typed in the left half of the panel the main
// loop has drawn, and the game appended to "juegos.mto" as available for rent.
#include "console/console.h"
#include "games/game_commands.h"
#include "games/game_fields.h"
#include "store/file_steps.h"
#include "store/record_buffers.h"

namespace merlanto {

void enterNewGame() {
    setWindow(2, 5, 40, 17);
    // The questions come in the order the shop keeper reads a game's box, not the record's.
    writeText(" Escriba el nombre del nuevo juego: ");
    currentGame.name.assign(readText(100));
    skipLine();
    writeText(" Escriba la consola: ");
    currentGame.console.assign(readText(100));
    skipLine();
    writeText(" Escriba el precio: ");
    currentGame.price = readGameNumber();
    writeText(" Escriba la cantidad: ");
    currentGame.quantity = readGameNumber();
    writeText(" Escriba el codigo del juego: ");
    endLine();
    currentGame.code = readGameNumber();
    currentGame.status.assign(GAME_AVAILABLE);
    appendRecord(GAMES_FILE, currentGame);
    setWindow(1, 1, 80, 25);
}

}  // namespace merlanto
