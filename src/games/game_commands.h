// The game commands of the menus: a new game, renting and returning a game over the counter,
// and the listing of all games. Each works on "juegos.mto" through the counter's game buffer.
#pragma once

#include "screens/counter_session.h"

namespace merlanto {

// " Nuevo juego": asks for the game's data and appends it as available.
void enterNewGame(CounterSession& counter);
// " Alquilar juego" and " Devolver juego": find a game by its code and change its status.
void rentGame(CounterSession& counter);
void returnGame(CounterSession& counter);
// " Listar juegos": one game a page, Esc ends.
void listGames(CounterSession& counter);

}  // namespace merlanto
