// The game commands of the menus: a new game, renting and returning a game over the counter,
// and the listing of all games. Each works on "juegos.mto" through the counter's game buffer.
#pragma once

#include "screens/counter.h"

namespace merlanto {

// " Nuevo juego": asks for the game's data and appends it as available.
void enterNewGame(Counter& counter);
// " Alquilar juego" and " Devolver juego": find a game by its code and change its status.
void rentGame(Counter& counter);
void returnGame(Counter& counter);
// " Listar juegos": one game a page, Esc ends.
void listGames(Counter& counter);

}  // namespace merlanto
