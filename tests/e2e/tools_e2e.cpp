// The calculator, the help index with its pages and the about screen on a real terminal:
// typed answers, results, the waits for a key or a click, and the way back to the menu bar.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "e2e/tmux_session.h"
#include "support/test_folder.h"

namespace merlanto::test {
namespace {

const std::string kEmptyPanelRow = "║" + std::string(78, ' ') + "║";

void openHelpIndex(TmuxSession& session) {
    ASSERT_TRUE(session.choose("Ayuda", " Indice"));
    ASSERT_TRUE(session.waitFor(" ** INDICE ** "));
}

TEST(Tools, CalculatorCalculatesUntilBothOperandsAreZero) {
    TestFolder folder;
    TmuxSession session(folder.path());
    ASSERT_TRUE(session.waitForMenuBar());
    ASSERT_TRUE(session.choose("Nuevo", " Calculadora"));
    ASSERT_TRUE(session.waitFor("OPERACIONES --> + Suma - Resta : Division   x Multiplicacion"));

    session.line("6");
    session.line("x");
    session.line("-7");
    ASSERT_TRUE(session.waitForRow(14, "Resultado: -42"));
    EXPECT_TRUE(session.waitForRow(15, " PULSE UNA TECLA PARA CONTINUAR"));
    session.text(" ");
    // The next calculation starts on a cleared window with the instruction.
    ASSERT_TRUE(session.waitForRow(5, " Introduzca un cero en cada apartado"));

    session.line("2147483647");
    session.line("+");
    session.line("1");
    ASSERT_TRUE(session.waitForRow(11, "Resultado: -2147483648"));
    session.text(" ");
    ASSERT_TRUE(session.waitForRow(11, kEmptyPanelRow));  // the result cleared away

    session.line("7");
    session.line(":");
    session.line("0");
    ASSERT_TRUE(session.waitForRow(11, "Resultado:  Division por cero"));
    session.text(" ");
    ASSERT_TRUE(session.waitForRow(11, kEmptyPanelRow));  // the result cleared away

    session.line("0");
    session.line("0");
    session.line("0");
    // No operation: the result kept through the division by zero.
    ASSERT_TRUE(session.waitForRow(11, "Resultado: -2147483648"));
    session.text(" ");
    ASSERT_TRUE(session.waitForMenusClosed());
    session.keys("M-e");
    EXPECT_EQ(session.waitForExit(), 0);
}

TEST(Tools, HelpIndexLeadsToEachPage) {
    TestFolder folder;
    TmuxSession session(folder.path());
    ASSERT_TRUE(session.waitForMenuBar());

    openHelpIndex(session);
    session.line("1");
    ASSERT_TRUE(session.waitFor(" Ayuda Merlanto -- Uso Menus"));
    EXPECT_TRUE(session.waitFor(" por año o por codigo."));
    EXPECT_TRUE(session.waitFor("  PULSE UNA TECLA PARA CONTINUAR"));
    session.text("x");
    ASSERT_TRUE(session.waitForMenusClosed());

    openHelpIndex(session);
    session.line("2");
    ASSERT_TRUE(
        session.waitFor(" -- Los posibles problemas que se pueden presentar en el programa"));
    EXPECT_TRUE(session.waitFor(" linea: FILES=20,u otro numero superior(p.ej. FILES=50)"));
    session.text("x");  // left waiting for the menu bar, which ignores it
    ASSERT_TRUE(session.waitForMenusClosed());

    openHelpIndex(session);
    session.line("3");
    ASSERT_TRUE(session.waitFor(" PULSE UNA TECLA O HAGA CLICK PARA CONTINUAR"));
    EXPECT_NE(session.row(5).find("Merlanto v1.0"), std::string::npos) << session.row(5);
    EXPECT_NE(session.row(8).find("** TRUV SOFTWARE"), std::string::npos) << session.row(8);
    session.click(40, 20);
    ASSERT_TRUE(session.waitForMenusClosed());

    // Any other number goes straight back.
    openHelpIndex(session);
    session.line("4");
    ASSERT_TRUE(session.waitForMenusClosed());

    session.keys("M-e");
    EXPECT_EQ(session.waitForExit(), 0);
}

TEST(Tools, AboutScreenIsLeftWithAClickAnywhere) {
    TestFolder folder;
    TmuxSession session(folder.path());
    ASSERT_TRUE(session.waitForMenuBar());
    ASSERT_TRUE(session.choose("Ayuda", " Sobre..."));
    ASSERT_TRUE(session.waitFor("-- Programado por: TRUV SOFTWARE --"));
    ASSERT_TRUE(session.waitFor(" PULSE UNA TECLA O HAGA CLICK PARA CONTINUAR"));
    session.click(80, 25);
    ASSERT_TRUE(session.waitForMenusClosed());
    session.keys("M-e");
    EXPECT_EQ(session.waitForExit(), 0);
}

TEST(Tools, AltNLeavesTheProblemsPageAndOpensNuevo) {
    TestFolder folder;
    TmuxSession session(folder.path());
    ASSERT_TRUE(session.waitForMenuBar());
    ASSERT_TRUE(session.choose("Ayuda", " Problemas"));
    ASSERT_TRUE(session.waitFor(" PULSE UNA TECLA O HAGA CLICK PARA CONTINUAR"));
    session.keys("M-n");
    ASSERT_TRUE(session.waitFor(" Nueva pelicula de alquiler"));
    session.keys("Escape");
    ASSERT_TRUE(session.waitForMenusClosed());
    session.keys("M-e");
    EXPECT_EQ(session.waitForExit(), 0);
}

TEST(Tools, APageChosenWithAHeldPressStaysUntilTheNextClick) {
    TestFolder folder;
    TmuxSession session(folder.path());
    ASSERT_TRUE(session.waitForMenuBar());
    session.keys("M-a");
    ASSERT_TRUE(session.waitFor(" Sobre..."));
    // A press on " Sobre..." held as a hand holds it, then let go.
    session.press(61, 13);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    session.release(61, 13);
    ASSERT_TRUE(session.waitFor(" PULSE UNA TECLA O HAGA CLICK PARA CONTINUAR"));
    ASSERT_TRUE(session.waitUntilIdle());  // the release taken
    EXPECT_NE(session.screen().find("-- Programado por: TRUV SOFTWARE --"), std::string::npos)
        << session.screen();
    session.click(10, 10);
    ASSERT_TRUE(session.waitForMenusClosed());
    session.keys("M-e");
    EXPECT_EQ(session.waitForExit(), 0);
}

}  // namespace
}  // namespace merlanto::test
