// The game commands on a real terminal: a game entered, rented, listed as rented, returned and
// listed as available, with the keys and glyphs of the real terminal path and the file checked
// after the program ends.
#include <gtest/gtest.h>

#include "e2e/tmux_session.h"
#include "store/records.h"
#include "support/record_files.h"
#include "support/test_folder.h"

namespace merlanto::test {
namespace {

// Leaves the listing open at its key wait, so the caller must press a key and wait for the menus
// to close before choosing again. The ASSERT_ macros need a void function and return from this
// helper only, not from the test.
void listGamesFromMenu(TmuxSession& session) {
    ASSERT_TRUE(session.choose("Listar", " Listar juegos"));
    ASSERT_TRUE(session.waitForRow(5, " Listado de los juegos "));
    ASSERT_TRUE(session.waitForRow(3, "Listado de juegos"));
}

// Rents or returns game 7, Tetris, which must have been entered before. Each answer is sent only
// once its question is on screen, and the menus are closed again at the end, ready for the next
// choice.
void changeStatusFromMenu(TmuxSession& session, const char* item, const std::string& prompt,
                          const std::string& question, const char* answer,
                          const std::string& done) {
    ASSERT_TRUE(session.choose("Cambios", item));
    ASSERT_TRUE(session.waitForRow(6, prompt));
    session.text("7");
    session.keys("Enter");
    // Row 6 holds first the prompt and then the game's name. The question stands below the game,
    // so once it shows, rows 6 and 8 can be read without waiting.
    ASSERT_TRUE(session.waitForRow(13, question));
    EXPECT_NE(session.row(6).find(" Nombre  : Tetris"), std::string::npos) << session.screen();
    EXPECT_NE(session.row(8).find(" Codigo  : 7"), std::string::npos);
    // One key answers the question. An Enter after it could be taken by the key wait that Space
    // ends below.
    session.text(answer);
    ASSERT_TRUE(session.waitForRow(14, done));
    session.keys("Space");
    ASSERT_TRUE(session.waitForMenusClosed());
}

TEST(GamesOnTerminal, EnterRentListReturnAndListAGame) {
    TestFolder folder;
    TmuxSession session(folder.path());
    ASSERT_TRUE(session.waitForMenuBar());

    // Nothing entered yet: the listing says so and waits for a key.
    listGamesFromMenu(session);
    ASSERT_TRUE(session.waitForRow(7, " No se han encontrado juegos"));
    session.keys("Enter");
    ASSERT_TRUE(session.waitForMenusClosed());

    ASSERT_TRUE(session.choose("Nuevo", " Nuevo juego"));
    ASSERT_TRUE(session.waitForRow(5, " Escriba el nombre del nuevo juego: "));
    ASSERT_TRUE(session.waitForRow(3, "Nuevo juego"));
    session.text("Tetris");
    session.keys("Enter");
    // The box is 39 columns wide inside: the prompt takes 36, so Tet fills row 5 and ris goes on
    // in row 6.
    ASSERT_TRUE(session.waitForRow(6, "ris"));
    EXPECT_NE(session.row(5).find("juego: Tet"), std::string::npos) << session.screen();
    ASSERT_TRUE(session.waitForRow(7, " Escriba la consola: "));
    session.text("Game Boy");
    session.keys("Enter");
    ASSERT_TRUE(session.waitForRow(8, " Escriba el precio: "));
    // 70000 does not fit the price: refused, and typed again on the next row.
    session.text("70000");
    session.keys("Enter");
    session.text("25");
    session.keys("Enter");
    // The refused price uses up a row: 70000 stays on row 8, 25 stands on row 9 without a prompt,
    // and the quantity is asked on row 10 instead of 9.
    ASSERT_TRUE(session.waitForRow(10, " Escriba la cantidad: "));
    EXPECT_NE(session.row(8).find(" Escriba el precio: 70000"), std::string::npos);
    EXPECT_EQ(session.row(9).rfind("║25", 0), 0u) << session.row(9);
    session.text("3");
    session.keys("Enter");
    ASSERT_TRUE(session.waitForRow(11, " Escriba el codigo del juego: "));
    session.text("7");
    session.keys("Enter");
    ASSERT_TRUE(session.waitForMenusClosed());

    changeStatusFromMenu(session, " Alquilar juego", "Introduzca el n° de juego a alquilar ",
                         " ¿Alquilar? (S/N) ", "s", "Alquilado");

    listGamesFromMenu(session);
    ASSERT_TRUE(session.waitForRow(12, " Estado  : Alquilado"));
    EXPECT_NE(session.row(9).find(" Codigo  : 7"), std::string::npos) << session.screen();
    EXPECT_NE(session.row(10).find(" Precio  : 25"), std::string::npos);
    EXPECT_NE(session.row(11).find(" Cantidad: 3"), std::string::npos);
    // The same 39 columns break ESCAPE after its P.
    ASSERT_TRUE(session.waitForRow(15, " PULSE UNA TECLA PARA CONTINUAR O ESCAP"));
    ASSERT_TRUE(session.waitForRow(16, "E PARA CANCELAR"));
    session.keys("Escape");
    ASSERT_TRUE(session.waitForMenusClosed());

    // Upper-case S here and lower-case s above: both count as yes.
    changeStatusFromMenu(session, " Devolver juego", "Introduzca el n° de juego a devolver ",
                         " ¿Devolver? (S/N) ", "S", " Juego devuelto");

    listGamesFromMenu(session);
    ASSERT_TRUE(session.waitForRow(12, " Estado  : Disponible"));
    session.keys("Enter");
    ASSERT_TRUE(session.waitForMenusClosed());

    session.keys("M-e");
    EXPECT_EQ(session.waitForExit(), 0);

    const auto games = readRecords<GameRecord>(folder.path() / "juegos.mto");
    // A single record shows that renting and returning changed the stored game instead of
    // appending another.
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(games[0].name, "Tetris");
    EXPECT_EQ(games[0].console, "Game Boy");
    EXPECT_EQ(games[0].code, 7);
    EXPECT_EQ(games[0].price, 25);
    EXPECT_EQ(games[0].quantity, 3);
    EXPECT_EQ(games[0].status, "Disponible");
}

}  // namespace
}  // namespace merlanto::test
