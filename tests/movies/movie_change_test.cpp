// The movie data change through the scripted terminal: the first movie with the code, the
// field menu, the one field replaced and the record written back in place.
#include <gtest/gtest.h>

#include <functional>

#include "movies/movie_commands.h"
#include "support/command_test.h"
#include "support/movie_command_test.h"
#include "support/record_builders.h"
#include "support/record_files.h"
#include "support/record_fixtures.h"
#include "support/screen_text.h"

namespace merlanto::test {
namespace {

class MovieChange : public MovieCommandTest {
  protected:
    void SetUp() override { writeShop({titanic, alien, titanicCopy}); }

    // A rented movie: its status and renter must go back as they were.
    MovieRecord titanic = rentedTitanic();
    MovieRecord alien = movie({.code = 8, .title = "Alien"}, kRemnant);
    MovieRecord titanicCopy = movie({.code = 7, .title = "Titanic II"}, kRemnant);
};

TEST_F(MovieChange, ReplacesTheOneFieldChosen) {
    struct Case {
        const char* field;
        const char* prompt;
        const char* answer;
        std::function<void(MovieRecord&)> change;
    };
    const Case cases[] = {
        {"1", " Escriba el nombre de la nueva pelicula", "Tit",
         [](MovieRecord& m) { m.title.assign("Tit"); }},
        {"2", " Escriba el año de produccion", "1998", [](MovieRecord& m) { m.year = 1998; }},
        {"3", " Escriba el genero: ", "Romance", [](MovieRecord& m) { m.genre.assign("Romance"); }},
        {"4", " Escriba la duracion:", "3 h", [](MovieRecord& m) { m.duration.assign("3 h"); }},
        {"5", " Escriba el director: ", "J. Cameron",
         [](MovieRecord& m) { m.director.assign("J. Cameron"); }},
        {"6", " Escriba los interpretes", "", [](MovieRecord& m) { m.cast.assign(""); }},
        {"7", " Escriba el codigo: ", "70000", [](MovieRecord& m) { m.code = 70000; }},
        {"8", " Escriba la cantidad de peliculas: ", "dos",
         [](MovieRecord& m) { m.quantity.assign("dos"); }},
        {"9", " Escriba el precio de la pelicula", "-5", [](MovieRecord& m) { m.price = -5; }},
        // Not listed on the menu, but how a return date is set.
        {"10", " Escriba la fecha de retorno de la pelicula", "19980301",
         [](MovieRecord& m) { m.returnDate = 19980301; }},
    };
    for (const Case& c : cases) {
        writeMovies({titanic, alien, titanicCopy});
        ScriptedTerminal t;
        t.line("7").byte(' ').line(c.field).type(c.answer);
        FreshCounter session(t);
        runCommand(session.counter, changeMovieData);
        // Below the four menu lines and the field number typed.
        EXPECT_EQ(rowText(t.presented(), 10, 2, 1 + columnsOf(c.prompt)), c.prompt) << c.field;

        ScriptedTerminal whole;
        whole.line("7").byte(' ').line(c.field).line(c.answer);
        FreshCounter wholeSession(whole);
        EXPECT_EQ(runCommand(wholeSession.counter, changeMovieData).ending, Ending::returned)
            << c.field;
        EXPECT_TRUE(whole.scriptDone()) << c.field;
        MovieRecord expected = titanic;
        c.change(expected);
        EXPECT_EQ(moviesFileBytes(), bytesOf({expected, alien, titanicCopy})) << c.field;
    }
}

TEST_F(MovieChange, AnyOtherFieldNumberWritesTheRecordBackUnchanged) {
    for (const char* field : {"0", "11", "-3", "32767", "-32768"}) {
        ScriptedTerminal t;
        t.line("7").byte(' ').line(field);
        FreshCounter session(t);
        EXPECT_EQ(runCommand(session.counter, changeMovieData).ending, Ending::returned) << field;
        EXPECT_TRUE(t.scriptDone()) << field;
        EXPECT_FALSE(anyScreenWith(t, "Escriba")) << field;
        EXPECT_EQ(moviesFileBytes(), before) << field;
    }
}

TEST_F(MovieChange, ShowsTheCardThenTheFieldMenu) {
    terminal.line("7").byte(' ');
    run(changeMovieData);
    const Screen& card = firstScreenWith(terminal, "PULSE");
    // The window reaches down to the panel's bottom edge, so the card fits without scrolling.
    EXPECT_EQ(rows(card, 5, 22, 2, 60),
              joinedLines({{""}, kDefaultCardHead, kRentedCardEnd, {"", ""}}));
    EXPECT_EQ(rowText(card, 23, 1, 3), "╚══");
    EXPECT_EQ(rows(screen(), 5, 9, 2, 60),
              (std::vector<std::string>{
                  "Introduzca el nº de campo que quiera editar y pulse enter",
                  " 1-> Titulo, 2->Año, 3->Genero, 4->Duracion",
                  " 5-> Director, 6-> Interpretes, 7->Codigo",
                  " 8-> Cantidad, 9-> Precio",
                  "",
              }));
    // Clearing the window blanks its stretch of the panel's bottom edge.
    EXPECT_EQ(rowText(screen(), 23, 1, 2), "╚ ");
    EXPECT_EQ(rowText(screen(), 23, 61, 62), "══");
}

TEST_F(MovieChange, OnlyTheFirstMovieWithTheCodeIsChanged) {
    terminal.line("7").byte(' ').line("4").line("3 h");
    EXPECT_EQ(run(changeMovieData).ending, Ending::returned);
    EXPECT_FALSE(anyScreenWith(terminal, "Titanic II"));
    MovieRecord expected = titanic;
    expected.duration.assign("3 h");
    EXPECT_EQ(moviesFileBytes(), bytesOf({expected, alien, titanicCopy}));
    for (const auto& [first, last] : differingRanges(before, moviesFileBytes())) {
        EXPECT_TRUE(first >= 426 && last <= 627) << first << ".." << last;
    }
}

TEST_F(MovieChange, ATypoAtTheFieldNumberIsAskedAgain) {
    terminal.line("7").byte(' ').line("diez").line("10").line("19980301");
    EXPECT_EQ(run(changeMovieData).ending, Ending::returned);
    EXPECT_EQ(terminal.bells(), 1);
    MovieRecord expected = titanic;
    expected.returnDate = 19980301;
    EXPECT_EQ(moviesFileBytes(), bytesOf({expected, alien, titanicCopy}));
}

// The field number is kept in 16 bits: a number beyond them is refused like a typo, instead of
// its low 16 bits choosing a field (65537 changed the title).
TEST_F(MovieChange, AFieldNumberBeyondSixteenBitsIsRefusedAndAskedAgain) {
    terminal.line("7").byte(' ').line("65537").line("-32769").line("65536").line("9").line("5");
    EXPECT_EQ(run(changeMovieData).ending, Ending::returned);
    EXPECT_TRUE(terminal.scriptDone());
    EXPECT_EQ(terminal.bells(), 3);
    EXPECT_FALSE(anyScreenWith(terminal, " Escriba el nombre de la nueva pelicula"));
    MovieRecord expected = titanic;
    expected.price = 5;
    EXPECT_EQ(moviesFileBytes(), bytesOf({expected, alien, titanicCopy}));
}

TEST_F(MovieChange, ACodeNoMovieHasChangesNothing) {
    for (const bool empty : {false, true}) {
        if (empty) writeMovies({});
        const auto files = moviesFileBytes();
        ScriptedTerminal t;
        t.line("99").byte(' ');
        FreshCounter session(t);
        EXPECT_EQ(runCommand(session.counter, changeMovieData).ending, Ending::returned);
        EXPECT_TRUE(t.scriptDone());
        EXPECT_EQ(rows(t.presented(), 5, 6, 2, 60),
                  (std::vector<std::string>{
                      " Pelicula no encontrada PULSE UNA TECLA PARA CONTINUAR", ""}));
        EXPECT_EQ(moviesFileBytes(), files);
    }
}

// A rental at another counter while this one types the new title: writing the whole record back
// would undo that rental, so nothing is written.
TEST_F(MovieChange, AMovieChangedAtAnotherCounterMeanwhileIsNotWrittenBack) {
    MovieRecord theirs = titanic;
    theirs.renterCode = 20;
    terminal.line("7").byte(' ').line("1");
    terminal.run([&] { patchFileBytes("nuevas.mto", 0, bytesOf({theirs})); });
    terminal.line("Titanic 2").byte(' ');
    EXPECT_EQ(run(changeMovieData).ending, Ending::returned);
    EXPECT_TRUE(terminal.scriptDone());

    EXPECT_EQ(moviesFileBytes(), bytesOf({theirs, alien, titanicCopy}));
    EXPECT_TRUE(anyScreenWith(terminal, " Registro cambiado en otro mostrador"));
    EXPECT_TRUE(anyScreenWith(terminal, " Repita la operacion"));
}

}  // namespace
}  // namespace merlanto::test
