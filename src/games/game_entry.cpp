// " Nuevo juego": the five questions of a new game, typed in the left half of the panel the main
// loop has drawn, and the game appended to "juegos.mto" as available for rent.
#include "console/console.h"
#include "games/game_commands.h"
#include "screens/panels.h"
#include "screens/questions.h"
#include "store/file_steps.h"

namespace merlanto {

void enterNewGame(CounterSession& counter) {
    Console& console = counter.console;
    GameRecord& game = counter.currentGame;
    const WholeScreenOnReturn wholeScreenOnReturn{console};
    console.setWindow(2, 5, 40, 17);
    // The questions come in the order the shop keeper reads a game's box, not the record's.
    // The three numbers are kept in 16 bits: a number the field cannot hold is refused, so no
    // game is stored under a different value.
    console.writeText(" Escriba el nombre del nuevo juego: ");
    readTextAnswer(console, game.name);
    console.writeText(" Escriba la consola: ");
    readTextAnswer(console, game.console);
    console.writeText(" Escriba el precio: ");
    game.price = readShortNumberAnswer(console);
    console.writeText(" Escriba la cantidad: ");
    game.quantity = readShortNumberAnswer(console);
    console.writeText(" Escriba el codigo del juego: ");
    console.endLine();
    game.code = readShortNumberAnswer(console);
    game.status.assign(GAME_AVAILABLE);
    appendRecord(GAMES_FILE, game, &counter.lockWaits);
}

}  // namespace merlanto
