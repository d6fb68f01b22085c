// What the game screens share: the six lines of a game's card as the rental, the return and the
// listing show it.
#pragma once

#include "console/console.h"
#include "store/records.h"

namespace merlanto {

// The card of a game: name, console, code, price, quantity and status, one labelled line each.
void writeGameCard(Console& console, const GameRecord& game);

}  // namespace merlanto
