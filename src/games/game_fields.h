// What the game screens share: the answer for one of a game's 16-bit numbers, and the six lines
// of a game's card as the rental, the return and the listing show it.
#pragma once

#include <cstdint>

namespace merlanto {

// The answer to a question for a 16-bit number (code, price, quantity, game number), the rest
// of its line discarded. An answer the field cannot hold is refused like a non-number, so no
// game is stored or looked up under a different value.
std::int16_t readGameNumber();

// The card of currentGame: name, console, code, price, quantity and status, one labelled line
// each.
void writeGameCard();

}  // namespace merlanto
