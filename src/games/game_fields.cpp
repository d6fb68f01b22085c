/*
 * Writes a game's card straight from the record passed in, with every label padded to eleven
 * characters so that the values line up in one column.
 */
#include "games/game_fields.h"

#include "console/console.h"

namespace merlanto {

void writeGameCard(Console& console, const GameRecord& game) {
    console.writeLabelledLine(" Nombre  : ", game.name.view());
    console.writeLabelledLine(" Consola : ", game.console.view());
    console.writeLabelledLine(" Codigo  : ", game.code);
    console.writeLabelledLine(" Precio  : ", game.price);
    console.writeLabelledLine(" Cantidad: ", game.quantity);
    console.writeLabelledLine(" Estado  : ", game.status.view());
}

}  // namespace merlanto
