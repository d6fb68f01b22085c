// The game commands reached from their menu positions, with the panel the main loop draws
// before the entry and the listing, and the shop's file after a whole session.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "console/screen.h"
#include "games_fixture.h"
#include "support/command_test.h"
#include "support/screen_text.h"

namespace merlanto::test {
namespace {

using GameMenus = CommandTest;

TEST_F(GameMenus, EachGamePositionRunsItsCommand) {
    struct Case {
        const char* menu;
        const char* item;
        int row;
        int from;
        std::string expected;
        std::string panelTitle;  // at column 26 of row 3, when the main loop draws one
    };
    // The rental and the return ask from column 3 and have no title to compare, so theirs is empty
    // and that check is skipped.
    const Case cases[] = {
        {"Nuevo", " Nuevo juego", 5, 2, " Escriba el nombre del nuevo juego: ", "Nuevo juego"},
        {"Listar", " Listar juegos", 7, 2, " No se han encontrado juegos", "Listado de juegos"},
        {"Cambios", " Alquilar juego", 6, 3, "Introduzca el n° de juego a alquilar ", ""},
        {"Cambios", " Devolver juego", 6, 3, "Introduzca el n° de juego a devolver ", ""},
    };
    for (const Case& c : cases) {
        // Each case gets its own folder with no games entered, which the listing's notice depends
        // on.
        TestFolder caseFolder;
        ScriptedTerminal fresh;
        fresh.choose(c.menu, c.item);
        EXPECT_EQ(runWholeProgram(fresh).ending, Ending::scriptEnded);
        // The script ran out at the command's first question.
        const Screen& asked = fresh.snapshots().back();
        // Columns are counted, not bytes, as ° is one column but two bytes in UTF-8: the 37
        // columns of the rental prompt, from column 3, end at 39.
        const int to = c.from + columnsOf(c.expected) - 1;
        EXPECT_EQ(rowText(asked, c.row, c.from, to), c.expected);
        EXPECT_EQ(asked.cell(c.from + 1, c.row).attribute, attributeOf(10, 0));
        if (!c.panelTitle.empty()) {
            const int end = 25 + columnsOf(c.panelTitle);
            EXPECT_EQ(rowText(asked, 3, 26, end), c.panelTitle);
        }
    }
}

TEST_F(GameMenus, ASessionEntersRentsListsAndReturnsAGame) {
    terminal.choose("Nuevo", " Nuevo juego");
    // Answers follow the order of the questions: name, console, price 25, quantity 3, code 7.
    terminal.line("Tetris").line("Game Boy").line("25").line("3").line("7");
    // The 7 finds the game by its code, s confirms, and the space answers the wait after the
    // result.
    terminal.choose("Cambios", " Alquilar juego").line("7").byte('s').byte(' ');
    terminal.choose("Listar", " Listar juegos").byte(' ');
    terminal.choose("Cambios", " Devolver juego").line("7").byte('s').byte(' ');
    terminal.alt('e');

    const RunOutcome outcome = runWholeProgram(terminal);
    EXPECT_EQ(outcome.ending, Ending::exited);
    EXPECT_EQ(outcome.status, 0);
    // The return sets the status back, so the final file equals a freshly entered game. The rental
    // has to be looked for in the screens kept along the way.
    EXPECT_EQ(gamesFile(), gameBytes({.name = "Tetris",
                                      .console = "Game Boy",
                                      .code = 7,
                                      .price = 25,
                                      .quantity = 3,
                                      .status = "Disponible"}));
    const auto& seen = terminal.snapshots();
    const GameFields rented = {"Tetris", "Game Boy", 7, 25, 3, "Alquilado"};
    // The title ties the match to the listing, where the first card starts at row 7 below the
    // heading.
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [&](const Screen& screen) {
        return rowText(screen, 3, 26, 42) == "Listado de juegos" &&
               cardOnScreen(screen, 7) == cardLines(rented);
    }));
}

}  // namespace
}  // namespace merlanto::test
