/*
 * Writes and reads the games file as raw bytes and builds the card text a test expects, so that
 * stored records and screens are compared with hand-laid values.
 */
#include "games_fixture.h"

#include "store/file_steps.h"
#include "support/screen_text.h"
#include "support/test_folder.h"

namespace merlanto::test {

void writeGames(const std::vector<Bytes>& games) {
    writeFileBytes(std::string(GAMES_FILE), joined(games));
}

Bytes gamesFile() {
    return readFileBytes(std::string(GAMES_FILE));
}

Bytes gameInFile(std::size_t k) {
    const Bytes file = gamesFile();
    // A file too short for record k gives empty bytes instead of a read past its end: k = 1 needs
    // 442 bytes.
    if (file.size() < (k + 1) * kGameSize) return {};
    return Bytes(file.begin() + static_cast<std::ptrdiff_t>(k * kGameSize),
                 file.begin() + static_cast<std::ptrdiff_t>((k + 1) * kGameSize));
}

// A card line ends where its text ends, as the screen's trimmed rows do.
std::vector<std::string> cardLines(const GameFields& game) {
    // Only the texts can end in blanks, so the number lines need no trimming.
    return {
        withoutTrailingBlanks(" Nombre  : " + std::string(game.name)),
        withoutTrailingBlanks(" Consola : " + std::string(game.console)),
        " Codigo  : " + std::to_string(game.code),
        " Precio  : " + std::to_string(game.price),
        " Cantidad: " + std::to_string(game.quantity),
        withoutTrailingBlanks(" Estado  : " + std::string(game.status)),
    };
}

std::vector<std::string> cardOnScreen(const Screen& screen, int firstRow) {
    // The last row is included: a card from row 7 ends at 12.
    return rows(screen, firstRow, firstRow + 5, 2, 40);
}

}  // namespace merlanto::test
