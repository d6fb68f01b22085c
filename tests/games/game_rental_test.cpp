// Renting and returning a game: the game found by its code and shown, the answer taken as one
// key, only the status rewritten in place, and the refusals, declines and misses that write
// nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "console/screen.h"
#include "games/game_commands.h"
#include "games_fixture.h"
#include "support/command_test.h"
#include "support/screen_text.h"

namespace merlanto::test {
namespace {

using Command = void (*)(CounterSession&);

const GameFields kAvailable = {"Sonic", "Mega Drive", 1, 300, 2, "Disponible"};
const GameFields kRented = {"Mario Kart", "SNES", 2, -5, 0, "Alquilado"};
const GameFields kOtherStatus = {"Zelda", "NES", 3, 150, 1, "Reservado"};
const GameFields kLowestCode = {"Tetris", "Game Boy", -32768, 90, 4, "Disponible"};

class GameRental : public CommandTest {
  protected:
    // Every game carries remnants past its texts, which must go back to the file untouched.
    void writeShop() {
        shop = {gameBytes(kAvailable, 0xEE), gameBytes(kRented, 0x5A),
                gameBytes(kOtherStatus, 0xA5), gameBytes(kLowestCode, 0x33)};
        writeGames(shop);
    }
    // The shop's file with record k given the new status: its length byte and letters, zeros
    // after them, every other byte as it was.
    Bytes shopWithStatus(std::size_t k, std::string_view status) const {
        Bytes expected = joined(shop);
        Bytes statusField(kGameSize, 0);
        putText(statusField, kStatusAt, 12, status);
        std::copy(statusField.begin() + kStatusAt, statusField.end(),
                  expected.begin() + static_cast<std::ptrdiff_t>(k * kGameSize + kStatusAt));
        return expected;
    }

    std::vector<Bytes> shop;
};

struct Change {
    Command command;
    const char* typed;
    std::size_t record;
    GameFields shown;
    char answer;
    const char* prompt;
    const char* question;
    std::string_view newStatus;
    const char* doneText;
};

const Change kChanges[] = {
    {rentGame, "1", 0, kAvailable, 's', "Introduzca el n° de juego a alquilar ",
     " ¿Alquilar? (S/N) ", "Alquilado", "Alquilado"},
    {returnGame, "2", 1, kRented, 'S', "Introduzca el n° de juego a devolver ",
     " ¿Devolver? (S/N) ", "Disponible", " Juego devuelto"},
    // A status that is neither counts as available for the rental and rented for the return.
    {rentGame, "3", 2, kOtherStatus, 'S', "Introduzca el n° de juego a alquilar ",
     " ¿Alquilar? (S/N) ", "Alquilado", "Alquilado"},
    {returnGame, "3", 2, kOtherStatus, 's', "Introduzca el n° de juego a devolver ",
     " ¿Devolver? (S/N) ", "Disponible", " Juego devuelto"},
    {rentGame, "-32768", 3, kLowestCode, 's', "Introduzca el n° de juego a alquilar ",
     " ¿Alquilar? (S/N) ", "Alquilado", "Alquilado"},
};

TEST_F(GameRental, AConfirmedChangeRewritesOnlyTheStatusOfThatGame) {
    for (const Change& c : kChanges) {
        TestFolder caseFolder;
        ScriptedTerminal fresh;
        FreshCounter session(fresh);
        writeShop();
        fresh.line(c.typed).byte(static_cast<std::uint8_t>(c.answer)).byte(' ');

        EXPECT_EQ(runCommand(session.counter, c.command).ending, Ending::returned) << c.typed;
        EXPECT_TRUE(fresh.scriptDone()) << c.typed;
        EXPECT_EQ(gamesFile(), shopWithStatus(c.record, c.newStatus)) << c.typed;

        // The game number is asked in the small panel, on the row below the prompt.
        const Screen& asked = fresh.snapshots().front();
        EXPECT_EQ(asked.cell(1, 3).character, 249);
        EXPECT_EQ(asked.cell(50, 3).character, 187);
        EXPECT_EQ(rowText(asked, 6, 3, 39), c.prompt);
        EXPECT_EQ(asked.cursorScreenColumn(), 3);
        EXPECT_EQ(asked.cursorScreenRow(), 7);

        const Screen& shown = session.console.screen();
        EXPECT_EQ(shown.cell(80, 3).character, 187);  // the full panel replaced the small one
        EXPECT_EQ(cardOnScreen(shown, 6), cardLines(c.shown)) << c.typed;
        EXPECT_EQ(rowText(shown, 12, 2, 40), std::string(39, ' '));
        EXPECT_EQ(rowText(shown, 13, 2, 19), c.question);
        const std::string done = c.doneText;
        EXPECT_EQ(rowText(shown, 14, 2, 1 + static_cast<int>(done.size())), done);
        EXPECT_EQ(shown.cell(2, 6).attribute, attributeOf(10, 0));
        EXPECT_TRUE(wholeScreenWindow(session.console.screen()));
    }
}

TEST_F(GameRental, AGameAlreadyInTheWantedStateIsRefusedAndNothingIsWritten) {
    struct Case {
        Command command;
        const char* typed;
        GameFields shown;
        const char* refusal;
    };
    const Case cases[] = {
        {rentGame, "2", kRented, " Este juego ya esta alquilado"},
        {returnGame, "1", kAvailable, " Este juego esta disponible"},
    };
    for (const Case& c : cases) {
        TestFolder caseFolder;
        ScriptedTerminal fresh;
        FreshCounter session(fresh);
        writeShop();
        fresh.line(c.typed).byte('s');

        EXPECT_EQ(runCommand(session.counter, c.command).ending, Ending::returned) << c.refusal;
        EXPECT_TRUE(fresh.scriptDone());
        EXPECT_EQ(gamesFile(), joined(shop)) << c.refusal;
        EXPECT_EQ(cardOnScreen(session.console.screen(), 6), cardLines(c.shown));
        const std::string refusal = c.refusal;
        EXPECT_EQ(rowText(session.console.screen(), 13, 2, 40),
                  refusal + std::string(39 - refusal.size(), ' '));
    }
}

TEST_F(GameRental, AnyKeyButSWritesNothingAndEndsQuietlyWhenNoOtherGameHasTheCode) {
    // The last is an extended key, Left: 0 and its scan code.
    const std::vector<std::uint8_t> declines[] = {{'n'}, {'N'}, {'x'}, {13}, {27}, {0, 75}};
    for (const Command command : {rentGame, returnGame}) {
        for (const auto& decline : declines) {
            TestFolder caseFolder;
            ScriptedTerminal fresh;
            FreshCounter session(fresh);
            writeShop();
            fresh.line("3");
            for (const std::uint8_t b : decline)
                fresh.byte(b);

            EXPECT_EQ(runCommand(session.counter, command).ending, Ending::returned)
                << int{decline[0]};
            EXPECT_TRUE(fresh.scriptDone()) << int{decline[0]};
            EXPECT_EQ(gamesFile(), joined(shop)) << int{decline[0]};
            EXPECT_EQ(rowText(session.console.screen(), 14, 2, 40), std::string(39, ' '));
            EXPECT_EQ(rowText(session.console.screen(), 5, 2, 21), "                    ");
        }
    }
}

TEST_F(GameRental, ADeclinedGameLetsTheNextGameWithTheSameCodeBeOffered) {
    const GameFields first = {"Pong", "Atari", 5, 10, 1, "Disponible"};
    const GameFields second = {"Pac-Man", "Atari", 5, 12, 1, "Disponible"};
    shop = {gameBytes(first, 0x11), gameBytes(second, 0x22)};

    writeGames(shop);
    terminal.line("5").byte('n').byte('s').byte(' ');
    EXPECT_EQ(run(rentGame).ending, Ending::returned);
    EXPECT_TRUE(terminal.scriptDone());
    EXPECT_EQ(gamesFile(), shopWithStatus(1, "Alquilado"));
    // The second card follows the declined one below its question, the window scrolling up.
    const auto& seen = terminal.snapshots();
    ASSERT_GE(seen.size(), 2u);
    const Screen& offeredAgain = seen[seen.size() - 2];
    EXPECT_EQ(rowText(offeredAgain, 9, 2, 19), " ¿Alquilar? (S/N) ");
    EXPECT_EQ(cardOnScreen(offeredAgain, 10), cardLines(second));
    EXPECT_EQ(rowText(offeredAgain, 17, 2, 19), " ¿Alquilar? (S/N) ");

    // Accepting the first game ends the command without looking at the second.
    ScriptedTerminal accepting;
    FreshCounter session(accepting);
    writeGames(shop);
    accepting.line("5").byte('s').byte(' ');
    EXPECT_EQ(runCommand(session.counter, rentGame).ending, Ending::returned);
    EXPECT_TRUE(accepting.scriptDone());
    EXPECT_EQ(gamesFile(), shopWithStatus(0, "Alquilado"));
}

// The answer is one whole key: an extended key is a no, and its scan code is not left to answer
// the next game's question (Delete is 0 and then 83, a capital S).
TEST_F(GameRental, AnExtendedKeyDeclinesOneGameAndLeavesNothingBehind) {
    const GameFields first = {"Pong", "Atari", 3, 10, 1, "Disponible"};
    const GameFields second = {"Pac-Man", "Atari", 3, 12, 1, "Disponible"};
    GameFields firstRented = first;
    GameFields secondRented = second;
    firstRented.status = secondRented.status = "Alquilado";
    struct Case {
        Command command;
        std::vector<Bytes> games;
        const char* question;
    };
    const Case cases[] = {
        {rentGame, {gameBytes(first, 0x11), gameBytes(second, 0x22)}, " ¿Alquilar? (S/N) "},
        {returnGame,
         {gameBytes(firstRented, 0x11), gameBytes(secondRented, 0x22)},
         " ¿Devolver? (S/N) "},
    };
    for (const Case& c : cases) {
        for (const Key key : {Key::Delete, Key::Up, Key::F12}) {
            SCOPED_TRACE(static_cast<int>(key));
            TestFolder caseFolder;
            ScriptedTerminal fresh;
            FreshCounter session(fresh);
            writeGames(c.games);
            fresh.line("3").key(key);
            // The script ends at the second game's question: nothing has answered it.
            EXPECT_EQ(runCommand(session.counter, c.command).ending, Ending::scriptEnded);
            EXPECT_EQ(gamesFile(), joined(c.games));
            EXPECT_EQ(rowText(session.console.screen(), 17, 2, 19), c.question);
        }
    }
}

TEST_F(GameRental, AMissingGameIsReportedOnACleanWindowAfterTheWholeFile) {
    for (const Command command : {rentGame, returnGame}) {
        for (const bool emptyFile : {false, true}) {
            TestFolder caseFolder;
            ScriptedTerminal fresh;
            FreshCounter session(fresh);
            if (emptyFile) {
                shop.clear();
                writeGames({});
            } else {
                writeShop();
            }
            fresh.line("9").byte(' ');

            EXPECT_EQ(runCommand(session.counter, command).ending, Ending::returned);
            EXPECT_TRUE(fresh.scriptDone());
            EXPECT_EQ(gamesFile(), joined(shop));
            const Screen& shown = session.console.screen();
            EXPECT_EQ(rowText(shown, 5, 2, 40), " Juego no encontrado                   ");
            for (int row = 6; row <= 17; ++row)
                EXPECT_EQ(rowText(shown, row, 2, 40), std::string(39, ' ')) << row;
        }
    }
}

// The game number is a 16-bit code: a number beyond it is refused like a non-number instead of
// being cut to its low 16 bits, which made 65537 find the game with code 1.
TEST_F(GameRental, AGameNumberOutsideSixteenBitsIsRefusedAndAskedAgain) {
    writeShop();
    terminal.line("65537").line("1").byte('s').byte(' ');
    EXPECT_EQ(run(rentGame).ending, Ending::returned);
    EXPECT_EQ(terminal.bells(), 1);
    EXPECT_EQ(gamesFile(), shopWithStatus(0, "Alquilado"));
    // The refusal came before the panel changed: the second try is typed in the small panel.
    const auto& seen = terminal.snapshots();
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](const Screen& screen) {
        return rowText(screen, 6, 3, 39) == "Introduzca el n° de juego a alquilar " &&
               rowText(screen, 7, 3, 8) == "65537 " && rowText(screen, 8, 3, 4) == "1 ";
    }));
}

// The other counter changes the game between the card and the answer: the confirmation writes
// nothing and the notice stands where the result would.
TEST_F(GameRental, AGameChangedAtAnotherCounterMeanwhileIsNotWritten) {
    for (const Command command : {rentGame, returnGame}) {
        TestFolder caseFolder;
        ScriptedTerminal fresh;
        FreshCounter session(fresh);
        writeShop();
        const std::size_t k = command == rentGame ? 0 : 1;
        const Bytes theirs = gameBytes(command == rentGame ? kRented : kAvailable, 0x11);
        fresh.line(command == rentGame ? "1" : "2");
        fresh.run([&] { patchFileBytes("juegos.mto", k * kGameSize, theirs); });
        fresh.byte('s').byte(' ');

        EXPECT_EQ(runCommand(session.counter, command).ending, Ending::returned);
        EXPECT_TRUE(fresh.scriptDone());
        EXPECT_EQ(gameInFile(k), theirs);
        EXPECT_EQ(rowText(session.console.screen(), 14, 2, 37),
                  " Registro cambiado en otro mostrador");
        EXPECT_EQ(rowText(session.console.screen(), 15, 2, 21), " Repita la operacion");
        EXPECT_TRUE(wholeScreenWindow(session.console.screen()));
    }
}

}  // namespace
}  // namespace merlanto::test
