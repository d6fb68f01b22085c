// The movie search by code through the scripted terminal: every movie with the code, each
// card with the return date and the shorter labels, one key wait after each.
#include <gtest/gtest.h>

#include "movies/movie_commands.h"
#include "store/records.h"
#include "support/command_test.h"
#include "support/movie_command_test.h"
#include "support/record_builders.h"
#include "support/record_files.h"
#include "support/screen_text.h"

namespace merlanto::test {
namespace {

class MovieSearch : public MovieCommandTest {
  protected:
    void SetUp() override { writeShop({titanic, alien, titanicCopy}); }

    MovieRecord titanic = movie({.code = 7,
                                 .renterCode = 3,
                                 .returnDate = 19980110,
                                 .cast = "Kate Winslet",
                                 .title = "Titanic",
                                 .status = "Alquilada"},
                                kRemnant);
    MovieRecord alien = movie({.code = 8, .title = "Alien", .status = "Disponible"}, kRemnant);
    // Returned: the former renter stays in the record but is not shown.
    MovieRecord titanicCopy = movie(
        {.code = 7, .renterCode = 4, .title = "Titanic II", .status = "Disponible"}, kRemnant);
};

TEST_F(MovieSearch, ShowsEveryMovieWithTheCodeInFileOrder) {
    terminal.line("7").byte(' ').byte(' ');
    EXPECT_EQ(run(searchMovieByCode).ending, Ending::returned);
    EXPECT_TRUE(terminal.scriptDone());
    EXPECT_EQ(moviesFileBytes(), before);

    const Screen& first = firstScreenWith(terminal, "PULSE");
    EXPECT_EQ(rows(first, 5, 17, 2, 40), joinedLines({{
                                                          " Genero      : Drama",
                                                          " Duracion    : 194 min",
                                                          " Director    : James Cameron",
                                                          " Interpretes : Kate Winslet",
                                                          " Codigo      : 7",
                                                          " Cantidad    : 3",
                                                          " Precio      : 300",
                                                      },
                                                      kRentedCardEnd}));
    // The second card's first label runs on from the key prompt, so the window scrolls by
    // three rows, not four, by the time its own prompt is written. A returned movie shows no
    // renter.
    EXPECT_EQ(rows(screen(), 5, 17, 2, 40), kDefaultCardInNarrowWindow);
    EXPECT_FALSE(anyScreenWith(terminal, "Alien"));
    // The search read to the end of the file.
    EXPECT_EQ(counter.currentMovie.title.view(), "Titanic II");
}

TEST_F(MovieSearch, ACodeNoMovieHasShowsTheNotice) {
    for (const bool empty : {false, true}) {
        if (empty) writeMovies({});
        ScriptedTerminal t;
        t.line("99").byte(' ');
        FreshCounter session(t);
        EXPECT_EQ(runCommand(session.counter, searchMovieByCode).ending, Ending::returned);
        EXPECT_TRUE(t.scriptDone());
        EXPECT_EQ(rows(t.presented(), 4, 6, 2, 40),
                  (std::vector<std::string>{"", " Pelicula no encontrada", ""}));
    }
}

TEST_F(MovieSearch, AsksForTheCodeInTheSmallPanel) {
    terminal.type("7");
    run(searchMovieByCode);
    EXPECT_EQ(rows(terminal.snapshots().front(), 5, 7, 3, 49),
              (std::vector<std::string>{"", "Introduzca el codigo de pelicula a buscar", ""}));
}

}  // namespace
}  // namespace merlanto::test
