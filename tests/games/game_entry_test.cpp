// The new game entry: the questions where the shop keeper sees them, the record appended with
// exactly the bytes of the file layout, and the 16-bit numbers refused when they do not fit.
#include <gtest/gtest.h>

#include <string>

#include "console/screen.h"
#include "games/game_commands.h"
#include "games_fixture.h"
#include "store/records.h"
#include "support/command_test.h"
#include "support/screen_text.h"

namespace merlanto::test {
namespace {

using GameEntry = CommandTest;

TEST_F(GameEntry, AppendsTheAnswersAsOneAvailableGameAfterTheOthers) {
    // An earlier game with the same code stays as it was: codes are not checked for reuse.
    const Bytes earlier = gameBytes({.name = "Doom", .code = 7}, 0xEE);
    writeGames({earlier});
    // Remnants of a longer game read before must not reach the new record's bytes.
    counter.currentGame.name.assign(std::string(100, 'x'));
    counter.currentGame.console.assign(std::string(100, 'y'));
    counter.currentGame.status.assign("Reservado 12");
    terminal.line("Tetris").line("Game Boy").line("25").line("3").line("7");

    EXPECT_EQ(run(enterNewGame).ending, Ending::returned);

    ASSERT_EQ(gamesFile().size(), 2 * kGameSize);
    EXPECT_EQ(gameInFile(0), earlier);
    EXPECT_EQ(gameInFile(1), gameBytes({.name = "Tetris",
                                        .console = "Game Boy",
                                        .code = 7,
                                        .price = 25,
                                        .quantity = 3,
                                        .status = "Disponible"}));
    EXPECT_TRUE(wholeScreenWindow(console.screen()));
}

TEST_F(GameEntry, AnswersFollowTheirPromptsAndTheCodeGoesOnTheNextLine) {
    writeGames({});
    terminal.line("Tetris").line("Game Boy").line("25").line("3").line("7");
    run(enterNewGame);
    const Screen& screen = console.screen();
    // The 36-character first prompt leaves three columns of the window for the answer.
    EXPECT_EQ(rowText(screen, 5, 2, 40), " Escriba el nombre del nuevo juego: Tet");
    EXPECT_EQ(rowText(screen, 6, 2, 4), "ris");
    EXPECT_EQ(rowText(screen, 7, 2, 30), " Escriba la consola: Game Boy");
    EXPECT_EQ(rowText(screen, 8, 2, 23), " Escriba el precio: 25");
    EXPECT_EQ(rowText(screen, 9, 2, 24), " Escriba la cantidad: 3");
    EXPECT_EQ(rowText(screen, 10, 2, 40), " Escriba el codigo del juego:          ");
    EXPECT_EQ(rowText(screen, 11, 2, 3), "7 ");
    EXPECT_EQ(rowText(screen, 5, 41, 41), " ");  // nothing beyond the window
}

TEST_F(GameEntry, EmptyTextsAndTheEdgesOfTheSixteenBitRangeAreStored) {
    writeGames({});
    terminal.line("").line("").line("-32768").line("32767").line("$7FFF");
    EXPECT_EQ(run(enterNewGame).ending, Ending::returned);
    EXPECT_EQ(terminal.bells(), 0);
    const Bytes stored = gameInFile(0);
    EXPECT_EQ(stored, gameBytes({.name = "",
                                 .console = "",
                                 .code = 32767,
                                 .price = -32768,
                                 .quantity = 32767,
                                 .status = "Disponible"}));
    EXPECT_EQ(stored[kPriceAt], 0x00);
    EXPECT_EQ(stored[kPriceAt + 1], 0x80);
}

// A number the 16-bit field cannot hold is refused with the bell, like a non-number, and the
// shop keeper types it again on the next row; nothing is stored as a different value.
TEST_F(GameEntry, NumbersOutsideSixteenBitsAreRefusedAtEachNumberQuestion) {
    struct Case {
        const char* refused;
        int question;  // 0 price, 1 quantity, 2 code
    };
    const Case cases[] = {
        {"70000", 0}, {"32768", 0}, {"-32769", 1}, {"65537", 2}, {"12abc", 1}, {"2147483648", 2},
    };
    for (const Case& c : cases) {
        TestFolder caseFolder;
        ScriptedTerminal fresh;
        FreshCounter session(fresh);
        writeGames({});
        fresh.line("Tetris").line("Game Boy");
        const char* answers[] = {"25", "3", "7"};
        for (int question = 0; question < 3; ++question) {
            if (question == c.question) fresh.line(c.refused);
            fresh.line(answers[question]);
        }
        EXPECT_EQ(runCommand(session.counter, enterNewGame).ending, Ending::returned) << c.refused;
        EXPECT_EQ(fresh.bells(), 1) << c.refused;
        EXPECT_EQ(
            gameInFile(0),
            gameBytes(
                {.name = "Tetris", .console = "Game Boy", .code = 7, .price = 25, .quantity = 3}))
            << c.refused;
        // The refused answer stays on its row and the accepted one is typed below it.
        const int answerRow = c.question == 2 ? 11 : 8 + c.question;
        const int column = c.question == 0 ? 22 : c.question == 1 ? 24 : 2;
        const std::string refused = c.refused;
        const std::string accepted = answers[c.question];
        EXPECT_EQ(rowText(session.console.screen(), answerRow, column,
                          column + static_cast<int>(refused.size()) - 1),
                  refused);
        EXPECT_EQ(rowText(session.console.screen(), answerRow + 1, 2,
                          1 + static_cast<int>(accepted.size())),
                  accepted);
    }
}

}  // namespace
}  // namespace merlanto::test
