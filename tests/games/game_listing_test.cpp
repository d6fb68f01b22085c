// The game listing: one game a page with the heading on the first page only, the 54-character
// prompt wrapping in the window, Esc ending at once, and the notice of an empty games file.
#include <gtest/gtest.h>

#include <string>

#include "console/mouse.h"
#include "console/screen.h"
#include "games/game_commands.h"
#include "games_fixture.h"
#include "store/records.h"
#include "support/command_test.h"
#include "support/screen_text.h"

namespace merlanto::test {
namespace {

// Fields stand in the order name, console, code, price, quantity, status. The second game has a
// negative price and a quantity of 0, which the card must print as -5 and 0.
const GameFields kFirst = {"Sonic", "Mega Drive", 1, 300, 2, "Disponible"};
const GameFields kSecond = {"Mario Kart", "SNES", 2, -5, 0, "Alquilado"};

// The prompt is split where the window, columns 2 to 40, breaks it: 39 characters fill the first
// row and the remaining 15 land in columns 2 to 16 of the next.
const char* const kPromptStart = " PULSE UNA TECLA PARA CONTINUAR O ESCAP";
const char* const kPromptEnd = "E PARA CANCELAR";

class GameListing : public CommandTest {
  protected:
    // The fill bytes differ per record, and `shop` keeps what was written so that a test can
    // compare the file with it afterwards.
    void writeShop() {
        shop = {gameBytes(kFirst, 0xEE), gameBytes(kSecond, 0x5A)};
        writeGames(shop);
    }
    std::vector<Bytes> shop;
};

TEST_F(GameListing, ShowsOneGameAPageWithTheHeadingOnTheFirstOnly) {
    writeShop();
    // One key for each page: the space moves on to the second game and the x ends the listing
    // after it.
    terminal.byte(' ').byte('x');
    EXPECT_EQ(run(listGames).ending, Ending::returned);
    EXPECT_TRUE(terminal.scriptDone());
    EXPECT_EQ(gamesFile(), joined(shop));  // the listing only reads

    ASSERT_EQ(terminal.snapshots().size(), 2u);
    const Screen& first = terminal.snapshots()[0];
    EXPECT_EQ(rowText(first, 5, 2, 24), " Listado de los juegos ");
    EXPECT_EQ(rowText(first, 6, 2, 40), std::string(39, ' '));
    EXPECT_EQ(cardOnScreen(first, 7), cardLines(kFirst));
    EXPECT_EQ(rowText(first, 13, 2, 40), std::string(39, ' '));
    EXPECT_EQ(rowText(first, 14, 2, 40), std::string(39, ' '));
    EXPECT_EQ(rowText(first, 15, 2, 40), kPromptStart);
    EXPECT_EQ(rowText(first, 16, 2, 16), kPromptEnd);
    EXPECT_EQ(rowText(first, 15, 41, 41), " ");

    const Screen& second = terminal.snapshots()[1];
    // Without the heading and its blank row the card moves up from row 7 to 5 and the prompt from
    // 15 to 13. Rows 15 to 17 must be blank, or the first page's prompt was left behind.
    EXPECT_EQ(cardOnScreen(second, 5), cardLines(kSecond));
    EXPECT_EQ(rowText(second, 13, 2, 40), kPromptStart);
    EXPECT_EQ(rowText(second, 14, 2, 16), kPromptEnd);
    for (int row = 15; row <= 17; ++row)
        EXPECT_EQ(rowText(second, row, 2, 40), std::string(39, ' ')) << row;

    // A key after the last game clears the window and ends without a notice.
    for (int row = 5; row <= 17; ++row)
        EXPECT_EQ(rowText(console.screen(), row, 2, 40), std::string(39, ' ')) << row;
    EXPECT_TRUE(wholeScreenWindow(console.screen()));
}

TEST_F(GameListing, EscEndsTheListingAtOnce) {
    writeShop();
    terminal.key(Key::Escape);
    EXPECT_EQ(run(listGames).ending, Ending::returned);
    EXPECT_EQ(terminal.snapshots().size(), 1u);
    EXPECT_EQ(cardOnScreen(console.screen(), 7), cardLines(kFirst));  // left as it was
    EXPECT_EQ(counter.currentGame.code, 1);                           // the second never read
}

TEST_F(GameListing, AnExtendedKeyTurnsOnePageWithBothItsBytes) {
    writeShop();
    // If only the first byte of Down were taken, its second would answer the next page and end the
    // listing, leaving Escape unread and scriptDone() false.
    terminal.key(Key::Down).key(Key::Escape);
    EXPECT_EQ(run(listGames).ending, Ending::returned);
    EXPECT_TRUE(terminal.scriptDone());
    ASSERT_EQ(terminal.snapshots().size(), 2u);
    EXPECT_EQ(cardOnScreen(terminal.snapshots()[1], 5), cardLines(kSecond));
}

TEST_F(GameListing, ThePointerIsShownWhileAPageWaits) {
    writeShop();
    // No key is scripted, so the run stops while the first page waits and the pointer is checked
    // in that state.
    EXPECT_EQ(run(listGames).ending, Ending::scriptEnded);
    EXPECT_TRUE(mouse.pointerVisible());
}

TEST_F(GameListing, AnEmptyFileShowsANoticeAndWaitsForOneKey) {
    writeGames({});
    terminal.key(Key::Up);  // both bytes of an extended key are taken
    EXPECT_EQ(run(listGames).ending, Ending::returned);
    EXPECT_TRUE(terminal.scriptDone());
    ASSERT_EQ(terminal.snapshots().size(), 1u);
    const Screen& notice = terminal.snapshots()[0];
    EXPECT_EQ(rowText(notice, 5, 2, 24), " Listado de los juegos ");
    EXPECT_EQ(rowText(notice, 6, 2, 40), std::string(39, ' '));
    EXPECT_EQ(rowText(notice, 7, 2, 40), " No se han encontrado juegos           ");
    EXPECT_EQ(notice.cursorScreenColumn(), 2);
    EXPECT_EQ(notice.cursorScreenRow(), 8);

    // The games file is still empty here. A terminal without keys runs out at the notice, which
    // proves that the command waits instead of returning.
    ScriptedTerminal noKey;
    FreshCounter session(noKey);
    EXPECT_EQ(runCommand(session.counter, listGames).ending, Ending::scriptEnded);
}

}  // namespace
}  // namespace merlanto::test
