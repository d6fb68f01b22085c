// " Nuevo juego": the five questions of a new game, typed in the left half of the panel the main
// loop has drawn, and the game appended to "juegos.mto" as available for rent.
#include "console/console.h"
#include "games/game_commands.h"
#include "screens/panels.h"
#include "screens/questions.h"
#include "store/file_steps.h"
#include "store/record_buffers.h"

namespace merlanto {

void enterNewGame() {
    const WholeScreenOnReturn wholeScreenOnReturn;
    setWindow(2, 5, 40, 17);
    // The questions come in the order the shop keeper reads a game's box, not the record's.
    // The three numbers are kept in 16 bits: a number the field cannot hold is refused, so no
    // game is stored under a different value.
    writeText(" Escriba el nombre del nuevo juego: ");
    readTextAnswer(currentGame.name);
    writeText(" Escriba la consola: ");
    readTextAnswer(currentGame.console);
    writeText(" Escriba el precio: ");
    currentGame.price = readShortNumberAnswer();
    writeText(" Escriba la cantidad: ");
    currentGame.quantity = readShortNumberAnswer();
    writeText(" Escriba el codigo del juego: ");
    endLine();
    currentGame.code = readShortNumberAnswer();
    currentGame.status.assign(GAME_AVAILABLE);
    appendRecord(GAMES_FILE, currentGame);
}

}  // namespace merlanto
