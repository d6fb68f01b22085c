// The game commands reached from their menu positions, with the panel the main loop draws
// before the entry and the listing, and the shop's file after a whole session.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "console/screen.h"
#include "games_fixture.h"

namespace merlanto::test {
namespace {

using GameMenus = GamesTest;

// Screen cells a UTF-8 text takes: one per character.
int cellsOf(const std::string& utf8) {
    return static_cast<int>(
        std::count_if(utf8.begin(), utf8.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

TEST_F(GameMenus, EachGamePositionRunsItsCommand) {
    struct Case {
        std::function<void(ScriptedTerminal&)> choose;
        int row;
        int from;
        std::string expected;
        std::string panelTitle;  // at column 26 of row 3, when the main loop draws one
    };
    const Case cases[] = {
        {[](ScriptedTerminal& t) { t.alt('n').key(Key::Down).key(Key::Enter); }, 5, 2,
         " Escriba el nombre del nuevo juego: ", "Nuevo juego"},
        {[](ScriptedTerminal& t) { t.alt('l').key(Key::Up).key(Key::Up).key(Key::Enter); }, 7, 2,
         " No se han encontrado juegos", "Listado de juegos"},
        {[](ScriptedTerminal& t) { t.alt('c').key(Key::Enter); }, 6, 3,
         "Introduzca el n° de juego a alquilar ", ""},
        {[](ScriptedTerminal& t) { t.alt('c').key(Key::Down).key(Key::Enter); }, 6, 3,
         "Introduzca el n° de juego a devolver ", ""},
    };
    for (const Case& c : cases) {
        TestFolder caseFolder;
        ScriptedTerminal fresh;
        c.choose(fresh);
        EXPECT_EQ(runWholeProgram(fresh).ending, Ending::scriptEnded);
        // The script ran out at the command's first question.
        const Screen& asked = fresh.snapshots().back();
        const int to = c.from + cellsOf(c.expected) - 1;
        EXPECT_EQ(rowText(asked, c.row, c.from, to), c.expected);
        EXPECT_EQ(asked.cell(c.from + 1, c.row).attribute, attributeOf(10, 0));
        if (!c.panelTitle.empty()) {
            const int end = 25 + cellsOf(c.panelTitle);
            EXPECT_EQ(rowText(asked, 3, 26, end), c.panelTitle);
        }
    }
}

TEST_F(GameMenus, ASessionEntersRentsListsAndReturnsAGame) {
    terminal.alt('n').key(Key::Down).key(Key::Enter);
    terminal.line("Tetris").line("Game Boy").line("25").line("3").line("7");
    terminal.alt('c').key(Key::Enter).line("7").byte('s').byte(' ');
    terminal.alt('l').key(Key::Up).key(Key::Up).key(Key::Enter).byte(' ');
    terminal.alt('c').key(Key::Down).key(Key::Enter).line("7").byte('s').byte(' ');
    terminal.alt('e');

    const RunOutcome outcome = runWholeProgram(terminal);
    EXPECT_EQ(outcome.ending, Ending::exited);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(gamesFile(), gameBytes({.name = "Tetris",
                                      .console = "Game Boy",
                                      .code = 7,
                                      .price = 25,
                                      .quantity = 3,
                                      .status = "Disponible"}));
    const auto& seen = terminal.snapshots();
    const GameFields rented = {"Tetris", "Game Boy", 7, 25, 3, "Alquilado"};
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [&](const Screen& screen) {
        return rowText(screen, 3, 26, 42) == "Listado de juegos" &&
               cardOnScreen(screen, 7) == cardLines(rented);
    }));
}

}  // namespace
}  // namespace merlanto::test
