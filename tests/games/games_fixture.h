// What the game tests share: games written as raw record bytes at the file's offsets (so a codec
// fault cannot hide in its own fixture), and a fresh console over a temporary shop folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "support/program_run.h"
#include "support/record_fixtures.h"
#include "support/scripted_terminal.h"
#include "support/test_folder.h"

namespace merlanto::test {

// Byte offsets of a game record.
inline constexpr std::size_t kGameSize = 221;
inline constexpr std::size_t kCodeAt = 202;
inline constexpr std::size_t kPriceAt = 204;
inline constexpr std::size_t kQuantityAt = 206;
inline constexpr std::size_t kStatusAt = 208;

struct GameFields {
    std::string_view name = "Sonic";
    std::string_view console = "Mega Drive";
    std::int16_t code = 1;
    std::int16_t price = 300;
    std::int16_t quantity = 2;
    std::string_view status = "Disponible";
};

// The record's 221 bytes; with remnant != 0 the bytes past each text carry it, as records
// written after longer texts do.
Bytes gameBytes(const GameFields& game, std::uint8_t remnant = 0);

// The six card lines a game screen shows for these fields, as UTF-8.
std::vector<std::string> cardLines(const GameFields& game);

class GamesTest : public ::testing::Test {
  protected:
    GamesTest() { startFresh(terminal); }

    void writeGames(const std::vector<Bytes>& games);
    Bytes gamesFile() const;
    // Record k of the games file as it stands now.
    Bytes gameInFile(std::size_t k) const;
    RunOutcome run(void (*command)()) { return runCommand(command); }
    // The screen as the command left it, also what it wrote after its last wait.
    static const Screen& lastScreen() { return consoleScreen(); }
    // Every command gives the whole screen back as its window.
    static bool wholeScreenWindow() {
        const Window& w = consoleScreen().window();
        return w.left == 1 && w.top == 1 && w.right == 80 && w.bottom == 25;
    }
    // The card's six lines as shown from `firstRow`, columns 2 to 40 of the work window.
    std::vector<std::string> cardOnScreen(const Screen& screen, int firstRow) const;

    TestFolder folder;
    ScriptedTerminal terminal;
};

}  // namespace merlanto::test
