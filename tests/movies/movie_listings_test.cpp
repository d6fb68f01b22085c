// The movie listings through the scripted terminal: every movie one page at a time with Esc to
// stop, and the first movie of a year; neither changes the movies file.
#include <gtest/gtest.h>

#include "console/console.h"
#include "console/mouse.h"
#include "movies/movie_commands.h"
#include "shell/menu_state.h"
#include "store/records.h"
#include "support/command_test.h"
#include "support/movie_command_test.h"
#include "support/record_builders.h"
#include "support/record_files.h"
#include "support/screen_text.h"

namespace merlanto::test {
namespace {

// Runs the two listings over a file of three movies that is written anew before each test, and
// checks the pages they draw, the keys they take and the state they leave in the counter session.
// The full listing takes one key for each page, while the year listing takes a typed year and then
// one key. They also differ on extended keys: the full listing consumes both bytes, the year
// listing leaves the second for the menus. Tests of that last point run the whole program, since
// only the menus show what was left over.
class MovieListings : public MovieCommandTest {
  protected:
    // GoogleTest calls SetUp after the fixture is constructed, so the records declared below are
    // already filled in when they are written.
    void SetUp() override { writeShop({titanic, alien, titanicCopy}); }

    MovieRecord titanic = availableTitanic();
    // Alien is the rented movie of the three, with a renter and a rating of its own. Fields not
    // named here take the builder's defaults, which is why its page shows Drama and James Cameron.
    MovieRecord alien = movie({.rating = 3,
                               .code = 8,
                               .year = 1979,
                               .renterCode = 3,
                               .returnDate = 19980110,
                               .cast = "Sigourney Weaver",
                               .title = "Alien",
                               .status = "Alquilada"},
                              kRemnant);
    // The title Titanic II belongs to the last record alone, so finding it on a screen proves that
    // the third page was reached.
    MovieRecord titanicCopy =
        movie({.rating = 4, .code = 9, .title = "Titanic II", .status = "Disponible"}, kRemnant);
};

TEST_F(MovieListings, AllMoviesOnePageEachWithTheHeadingOnTheFirstOnly) {
    terminal.byte(' ').byte(' ').byte(' ');
    EXPECT_EQ(run(listAllMovies).ending, Ending::returned);
    EXPECT_TRUE(terminal.scriptDone());
    EXPECT_EQ(moviesFileBytes(), before);
    // An assertion that stops the test, because the lines below index the first three snapshots
    // and fewer would be read out of bounds.
    ASSERT_EQ(terminal.snapshots().size(), 3u);

    // Sixteen rows, 5 to 20: two for the heading, nine for the card's head and five for its end.
    // The heading pushes this card two rows lower than those on later pages.
    EXPECT_EQ(rows(terminal.snapshots()[0], 5, 20, 2, 60),
              joinedLines({{" Listado de las peliculas", ""},
                           kDefaultCardHead,
                           {
                               " Estado      : Disponible",
                               " Cal.Moral   :  No recomendada menores 13 a.",
                               "",
                               "",
                               " PULSE UNA TECLA PARA CONTINUAR O ESCAPE PARA CANCELAR",
                           }}));
    EXPECT_EQ(rowText(terminal.snapshots()[0], 5, 2, 27), " Listado de las peliculas ");
    // Later pages start at the top of the cleared window; a rented movie shows its renter.
    EXPECT_EQ(rows(terminal.snapshots()[1], 5, 20, 2, 60),
              (std::vector<std::string>{
                  " Titulo      : Alien",
                  " Año         : 1979",
                  " Genero      : Drama",
                  " Duracion    : 194 min",
                  " Director    : James Cameron",
                  " Interpretes : Sigourney Weaver",
                  " Codigo      : 8",
                  " Cantidad    : 3",
                  " Precio      : 300",
                  " Estado      : Alquilada",
                  " Cal.Moral   :  No recomendada menores 18 a.",
                  "Alquilada a  : 3",
                  "",
                  "",
                  " PULSE UNA TECLA PARA CONTINUAR O ESCAPE PARA CANCELAR",
                  "",
              }));
    // With no heading the card starts at row 5, so its eleventh line, the rating, falls on row 15.
    EXPECT_EQ(rows(terminal.snapshots()[2], 15, 15, 2, 60),
              (std::vector<std::string>{" Cal.Moral   :  Todos los publicos"}));
    // The key after the last page only clears the window.
    EXPECT_EQ(rows(console.screen(), 5, 22, 2, 60), std::vector<std::string>(18, ""));
    // The rating text stays in the session after the listing and belongs to the last movie shown,
    // whose rating is 4.
    EXPECT_EQ(counter.ratingText.view(), " Todos los publicos");
    EXPECT_EQ(console.screen().window().right, 80);
}

// Byte 27 is Esc, pressed on the second page. The third movie is never drawn, and the page stays
// on the screen, whereas a key after the last page clears the window.
TEST_F(MovieListings, EscapeEndsTheListing) {
    terminal.byte(' ').byte(27);
    EXPECT_EQ(run(listAllMovies).ending, Ending::returned);
    EXPECT_TRUE(terminal.scriptDone());
    EXPECT_FALSE(anyScreenWith(terminal, "Titanic II"));
    EXPECT_EQ(rowText(screen(), 5, 2, 21), " Titulo      : Alien");
}

// Writing an empty list replaces the three movies from SetUp. The notice still waits for a key,
// and the script is only done if that key was taken.
TEST_F(MovieListings, AnEmptyFileShowsTheNoticeUnderTheHeading) {
    writeMovies({});
    terminal.byte(' ');
    EXPECT_EQ(run(listAllMovies).ending, Ending::returned);
    EXPECT_TRUE(terminal.scriptDone());
    EXPECT_EQ(rows(screen(), 5, 8, 2, 60),
              (std::vector<std::string>{" Listado de las peliculas", "",
                                        " No se han encontrado peliculas", ""}));
}

// With a single movie, the key that turns the page also ends the listing, so a byte left behind
// would go straight to the menu bar.
TEST_F(MovieListings, AllMoviesFromTheMenuUnderTheValePanelTakesExtendedKeysWhole) {
    writeMovies({titanic});
    terminal.choose("Listar", " Listar peliculas").alt('c');
    runWholeProgram(freshCounter);
    const Screen& page = firstScreenWith(terminal, "Listado de las peliculas");
    EXPECT_EQ(rowText(page, 3, 26, 29), "Vale");
    // Menu 2 is where choosing Listar left the bar; Alt+C reaching it would have made this 3, as
    // it does after the year listing.
    EXPECT_TRUE(mouse.pointerVisible());
    // Alt+C on the page turned it; its scan code did not open "Cambios" afterwards.
    EXPECT_EQ(freshCounter.menu.currentMenu, 2);
    EXPECT_FALSE(anyScreenWith(terminal, " Alquilar pelicula"));
}

TEST_F(MovieListings, TheYearListingShowsTheFirstMovieOfThatYearOnly) {
    terminal.line("1997").byte(' ');
    EXPECT_EQ(run(listMoviesOfYear).ending, Ending::returned);
    EXPECT_TRUE(terminal.scriptDone());
    EXPECT_EQ(moviesFileBytes(), before);
    EXPECT_EQ(rows(terminal.snapshots().front(), 5, 7, 3, 49),
              (std::vector<std::string>{"", "Introduzca el año", ""}));
    // Sixteen rows in a window of thirteen: the first three have scrolled away.
    EXPECT_EQ(rows(screen(), 5, 17, 2, 40), kDefaultCardInNarrowWindow);
    // The scan stopped at the first movie of the year.
    EXPECT_EQ(counter.currentMovie.title.view(), "Titanic");
}

// Alien is second in the file, so the scan passes Titanic before it matches. Only the last six
// rows of the window are compared, those that hold the end of a rented card.
TEST_F(MovieListings, TheYearListingShowsARentedMoviesRenter) {
    terminal.line("1979").byte(' ');
    run(listMoviesOfYear);
    EXPECT_EQ(rows(screen(), 12, 17, 2, 40), kRentedCardEnd);
}

TEST_F(MovieListings, TheYearListingComparesAnyYearAndNamesAYearWithoutMovies) {
    struct Case {
        const char* typed;
        std::int32_t stored;
        bool found;
    };
    // Zero and a negative number are years like any other and have to match a stored value, not be
    // taken for a missing answer.
    const Case cases[] = {{"0", 0, true}, {"-5", -5, true}, {"2001", 1997, false}};
    for (const Case& c : cases) {
        MovieRecord m = titanic;
        m.year = c.stored;
        writeMovies({m});
        ScriptedTerminal t;
        t.line(c.typed).byte(' ');
        FreshCounter session(t);
        EXPECT_EQ(runCommand(session.counter, listMoviesOfYear).ending, Ending::returned)
            << c.typed;
        EXPECT_TRUE(t.scriptDone()) << c.typed;
        const std::string notice = std::string(" No hay peliculas en el año ") + c.typed;
        // One check for both outcomes: the notice must be there exactly when no movie was found.
        // Its width is counted in columns because the ñ takes two bytes in UTF-8 but one cell: the
        // notice for 2001 is 33 bytes long and fills 32 columns.
        EXPECT_EQ(rowText(t.presented(), 5, 2, 1 + columnsOf(notice)) == notice, !c.found)
            << c.typed;
        // The prompt belongs to the card alone. Without a movie the command still takes a key, as
        // the finished script shows, but does not ask for it in these words.
        EXPECT_EQ(anyScreenWith(t, " PULSE UNA TECLA PARA CONTINUAR"), c.found) << c.typed;
    }
}

// Alt+C arrives as two bytes. The listing's wait takes the first, and the menu bar then reads the
// scan code and opens Cambios, menu 3.
TEST_F(MovieListings, TheYearListingsKeyLeavesAnExtendedKeysCodeForTheMenus) {
    terminal.choose("Listar", " Listar por año").line("1997").alt('c');
    runWholeProgram(freshCounter);
    // This line of the card proves that the listing was shown before the menu opened.
    EXPECT_TRUE(anyScreenWith(terminal, " Fecha vuelta: 0"));
    EXPECT_EQ(freshCounter.menu.currentMenu, 3);
    EXPECT_NE(screenText(screen()).find(" Alquilar pelicula"), std::string::npos);
}

}  // namespace
}  // namespace merlanto::test
