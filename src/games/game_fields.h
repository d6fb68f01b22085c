// What the game screens share: the six lines of a game's card as the rental, the return and the
// listing show it.
#pragma once

namespace merlanto {

// The card of currentGame: name, console, code, price, quantity and status, one labelled line
// each.
void writeGameCard();

}  // namespace merlanto
