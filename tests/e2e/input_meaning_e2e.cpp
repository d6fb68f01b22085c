// What a click or a key means on a real terminal: a click where nothing is (to bring the window
// forward, say) is forgotten, an extended key at a one-key yes/no question is one "no" that
// leaves nothing behind for the next question, and an arrow at a key wait is not typed into the
// next answer.
#include <gtest/gtest.h>

#include <vector>

#include "e2e/tmux_session.h"
#include "store/records.h"
#include "support/record_builders.h"
#include "support/record_files.h"
#include "support/test_folder.h"

namespace merlanto::test {
namespace {

TEST(InputMeaningOnTerminal, AClickWhereNothingIsIsForgotten) {
    TestFolder folder;
    TmuxSession session(folder.path());
    ASSERT_TRUE(session.waitForMenuBar());

    // On the backdrop, where " Salir al Dos" stands once Nuevo is open.
    session.click(5, 13);
    session.keys("M-n");
    ASSERT_TRUE(session.waitFor(" Nueva pelicula de alquiler"));
    ASSERT_TRUE(session.waitFor(" Salir al Dos"));
    // Still open on its first position: Esc closes it, as no command ran.
    session.keys("Escape");
    ASSERT_TRUE(session.waitForMenusClosed());

    // Where " Nueva pelicula de alquiler" stands once Nuevo is open.
    session.click(20, 5);
    session.keys("M-n");
    ASSERT_TRUE(session.waitFor(" Nueva pelicula de alquiler"));
    session.keys("Escape");
    ASSERT_TRUE(session.waitForMenusClosed());
    EXPECT_EQ(session.screen().find("Escriba el nombre de la nueva pelicula"), std::string::npos);

    // With Nuevo open, outside its box, where " Alquilar pelicula" stands once Cambios is open.
    session.keys("M-n");
    ASSERT_TRUE(session.waitFor(" Nueva pelicula de alquiler"));
    session.click(46, 5);
    session.keys("Right");
    session.keys("Right");
    session.keys("Right");
    ASSERT_TRUE(session.waitFor(" Devolver juego"));
    session.keys("Escape");
    ASSERT_TRUE(session.waitForMenusClosed());
    EXPECT_EQ(session.screen().find("Introduzca el n° de pelicula"), std::string::npos);

    // A click on an item still chooses it: " Salir al Dos" ends the program.
    session.keys("M-n");
    ASSERT_TRUE(session.waitFor(" Salir al Dos"));
    session.click(5, 13);
    EXPECT_EQ(session.waitForExit(), 0);
}

TEST(InputMeaningOnTerminal, DeleteAtTheGameQuestionDeclinesOneGameOnly) {
    TestFolder folder;
    const GameFields pong = {
        .name = "Pong", .console = "Atari", .code = 3, .price = 10, .quantity = 1};
    GameFields pacMan = pong;
    pacMan.name = "Pac-Man";
    writeRecords<GameRecord>(folder.path() / "juegos.mto", {game(pong), game(pacMan)});
    const std::vector<std::uint8_t> before = readFileBytes(folder.path() / "juegos.mto");

    TmuxSession session(folder.path());
    ASSERT_TRUE(session.waitForMenuBar());
    ASSERT_TRUE(session.choose("Cambios", " Alquilar juego"));
    ASSERT_TRUE(session.waitFor("Introduzca el n° de juego a alquilar "));
    session.line("3");
    ASSERT_TRUE(session.waitFor(" Nombre  : Pong"));
    ASSERT_TRUE(session.waitFor(" ¿Alquilar? (S/N) "));
    // Delete is 0 and 83, a capital S: one "no", and Pac-Man is asked about, not rented.
    session.keys("DC");
    ASSERT_TRUE(session.waitFor(" Nombre  : Pac-Man"));
    ASSERT_TRUE(session.waitForRow(17, " ¿Alquilar? (S/N) "));
    EXPECT_EQ(readFileBytes(folder.path() / "juegos.mto"), before);
    session.text("n");
    ASSERT_TRUE(session.waitForMenusClosed());

    session.keys("M-e");
    EXPECT_EQ(session.waitForExit(), 0);
    EXPECT_EQ(readFileBytes(folder.path() / "juegos.mto"), before);
}

TEST(InputMeaningOnTerminal, AnArrowAtTheCalculatorsKeyWaitIsNotTypedIntoTheNextOperand) {
    TestFolder folder;
    TmuxSession session(folder.path());
    ASSERT_TRUE(session.waitForMenuBar());
    ASSERT_TRUE(session.choose("Nuevo", " Calculadora"));
    ASSERT_TRUE(session.waitFor("Operando 1: "));
    session.line("5");
    session.line("+");
    session.line("3");
    ASSERT_TRUE(session.waitFor("Resultado: 8"));
    ASSERT_TRUE(session.waitFor(" PULSE UNA TECLA PARA CONTINUAR"));
    // Down is 0 and 80, a capital P.
    session.keys("Down");
    session.text("0");
    ASSERT_TRUE(session.waitForRow(8, "Operando 1: 0"));
    EXPECT_EQ(session.row(8).find('P'), std::string::npos) << session.screen();
    session.keys("Enter");
    session.line("+");
    session.line("0");
    ASSERT_TRUE(session.waitFor("Resultado: 0"));
    session.keys("Enter");
    ASSERT_TRUE(session.waitForMenusClosed());
    session.keys("M-e");
    EXPECT_EQ(session.waitForExit(), 0);
}

}  // namespace
}  // namespace merlanto::test
