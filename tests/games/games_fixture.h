// What the game command tests share: the games file written from hand-laid record bytes and
// read back, the offsets of a game record's fields, and the card a game screen shows.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "console/screen.h"
#include "support/record_builders.h"
#include "support/record_fixtures.h"

namespace merlanto::test {

// Byte offsets of a game record.
inline constexpr std::size_t kGameSize = 221;
inline constexpr std::size_t kCodeAt = 202;
inline constexpr std::size_t kPriceAt = 204;
inline constexpr std::size_t kQuantityAt = 206;
inline constexpr std::size_t kStatusAt = 208;

void writeGames(const std::vector<Bytes>& games);
Bytes gamesFile();
// Record k of the games file as it stands now.
Bytes gameInFile(std::size_t k);

// The six card lines a game screen shows for these fields, as UTF-8.
std::vector<std::string> cardLines(const GameFields& game);
// The card's six lines as shown from `firstRow`, columns 2 to 40 of the work window.
std::vector<std::string> cardOnScreen(const Screen& screen, int firstRow);

}  // namespace merlanto::test
