#include "games_fixture.h"

#include <string>

#include "store/file_steps.h"

namespace merlanto::test {

namespace {

// rowText keeps the window's trailing blanks; a card line ends where its text ends.
std::string trimmedRight(std::string text) {
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

}  // namespace

Bytes gameBytes(const GameFields& game, std::uint8_t remnant) {
    Bytes bytes(kGameSize, 0);
    putText(bytes, 0, 100, game.name, remnant);
    putText(bytes, 101, 100, game.console, remnant);
    putInt16(bytes, kCodeAt, game.code);
    putInt16(bytes, kPriceAt, game.price);
    putInt16(bytes, kQuantityAt, game.quantity);
    putText(bytes, kStatusAt, 12, game.status, remnant);
    return bytes;
}

std::vector<std::string> cardLines(const GameFields& game) {
    return {
        trimmedRight(" Nombre  : " + std::string(game.name)),
        trimmedRight(" Consola : " + std::string(game.console)),
        " Codigo  : " + std::to_string(game.code),
        " Precio  : " + std::to_string(game.price),
        " Cantidad: " + std::to_string(game.quantity),
        trimmedRight(" Estado  : " + std::string(game.status)),
    };
}

void GamesTest::writeGames(const std::vector<Bytes>& games) {
    writeFileBytes(std::string(GAMES_FILE), joined(games));
}

Bytes GamesTest::gamesFile() const {
    return readFileBytes(std::string(GAMES_FILE));
}

Bytes GamesTest::gameInFile(std::size_t k) const {
    const Bytes file = gamesFile();
    if (file.size() < (k + 1) * kGameSize) return {};
    return Bytes(file.begin() + static_cast<std::ptrdiff_t>(k * kGameSize),
                 file.begin() + static_cast<std::ptrdiff_t>((k + 1) * kGameSize));
}

std::vector<std::string> GamesTest::cardOnScreen(const Screen& screen, int firstRow) const {
    std::vector<std::string> lines;
    for (int row = firstRow; row < firstRow + 6; ++row)
        lines.push_back(trimmedRight(rowText(screen, row, 2, 40)));
    return lines;
}

}  // namespace merlanto::test
