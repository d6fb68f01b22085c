// The new movie entry through the scripted terminal: the ten questions in the work panel, the
// rating menu asked again until 1 to 4, and the record appended to the movies file.
#include <gtest/gtest.h>

#include "console/colours.h"
#include "console/console.h"
#include "movies/movie_commands.h"
#include "store/file_steps.h"
#include "store/records.h"
#include "support/command_test.h"
#include "support/movie_command_test.h"
#include "support/record_builders.h"
#include "support/record_files.h"
#include "support/screen_text.h"

namespace merlanto::test {
namespace {

// Each test queues its whole script on the terminal before the command runs. typeMovie and
// expectedMovie are a pair: one types the answers, the other is the record those answers must
// produce, so a change to one needs the same change in the other.
class MovieEntry : public CommandTest {
  protected:
    // The answers in the order of the questions.
    static void typeMovie(ScriptedTerminal& t, const std::string& rating = "4") {
        // The order is title, year, genre, duration, director, cast, rating, quantity, code,
        // price. It follows the questions and not the fields of the record, so a swapped answer
        // would land in the wrong field without any error here.
        t.line("Mañana").line("1999").line("Comedia").line("95 min").line("Pedro Almodóvar");
        t.line("Carmen Maura").line(rating).line("2").line("70000").line("250");
    }
    static MovieRecord expectedMovie() {
        // Accented letters are typed as UTF-8 but stored as one byte each: ó as A2, ñ as A4. The
        // title literal is split after \xA4 because a hex escape takes every hex digit that
        // follows, and the "a" of "ana" would become part of it. "\xA2var" needs no split, since v
        // is not a hex digit. The status is not among the answers; the command sets it.
        return movie({.rating = 4,
                      .code = 70000,
                      .year = 1999,
                      .price = 250,
                      .cast = "Carmen Maura",
                      .director = "Pedro Almod\xA2var",
                      .duration = "95 min",
                      .quantity = "2",
                      .title = "Ma\xA4"
                               "ana",
                      .genre = "Comedia",
                      .status = "Disponible"});
    }
};

TEST_F(MovieEntry, AppendsTheAnswersAsAnAvailableMovie) {
    const MovieRecord first = availableTitanic();
    // A rented movie with remnant bytes past its texts: if the entry rewrote the older records
    // instead of only appending, the byte comparison below would catch it.
    const MovieRecord second =
        movie({.code = 8, .title = "Alien", .status = "Alquilada"}, kRemnant);
    writeMovies({first, second});
    typeMovie(terminal);
    EXPECT_EQ(run(enterNewMovie).ending, Ending::returned);
    EXPECT_TRUE(terminal.scriptDone());
    EXPECT_EQ(moviesFileBytes(), bytesOf({first, second, expectedMovie()}));
    // The questions run in a smaller window, so these bounds show that the command puts the window
    // back before it returns.
    EXPECT_EQ(console.screen().window().left, 1);
    EXPECT_EQ(console.screen().window().bottom, 25);
}

TEST_F(MovieEntry, AsksInTheMenusPanelInItsColours) {
    writeMovies({});
    // The title is left unfinished, so the script ends while the first question is still open and
    // the panel can be read from the final screen. The menu path is used because the heading on
    // row 3 is part of what is checked.
    terminal.choose("Nuevo", " Nueva pelicula de alquiler").type("Ma");
    runWholeProgram(terminal);
    EXPECT_EQ(rowText(screen(), 3, 26, 39), "Nueva pelicula");
    EXPECT_EQ(rows(screen(), 5, 6, 2, 60),
              (std::vector<std::string>{" Escriba el nombre de la nueva pelicula", "Ma"}));
    // Question and answer share one colour. Column 3 of row 5 is the "E" of the question, after
    // its leading blank, and column 2 of row 6 is the typed "M".
    EXPECT_EQ(screen().cell(3, 5).attribute, attributeOf(LIGHT_GREEN, BLACK));
    EXPECT_EQ(screen().cell(2, 6).attribute, attributeOf(LIGHT_GREEN, BLACK));
}

TEST_F(MovieEntry, QuestionsFollowEachOtherAndScrollInsideThePanel) {
    writeMovies({});
    terminal.line("Mañana").line("1999").line("Comedia").line("95 min").line("Pedro Almodóvar");
    // The price is left out on purpose: the script runs out at the last question, which keeps the
    // panel on the screen.
    terminal.line("Carmen Maura").line("4").line("2").line("70000");
    run(enterNewMovie);
    // The window has thirteen rows, 5 to 17. Six questions with answers take 12 rows, the rating
    // menu and its answer 6, quantity and code 4, the price question and its input row 2: 24 in
    // all. Eleven have scrolled away, so the top row is the twelfth, the answer about the cast.
    EXPECT_EQ(rows(screen(), 5, 17, 2, 60), (std::vector<std::string>{
                                                "Carmen Maura",
                                                " Eliga la calificacion moral",
                                                "  1--> No recomendada menores 7",
                                                "  2--> No recomendada menores 13",
                                                "  3--> No recomendada menores 18",
                                                "  4--> Todos los publicos",
                                                "4",
                                                " Escriba la cantidad de peliculas:",
                                                "2",
                                                " Escriba el codigo:",
                                                "70000",
                                                " Escriba el precio de la pelicula",
                                                "",
                                            }));
    // Before the rating menu scrolled them away, the first six questions and their answers.
    const Screen& cast = firstScreenWith(terminal, "interpretes");
    // At the sixth question only eleven rows are written, so nothing has scrolled yet and the last
    // two rows are still empty.
    EXPECT_EQ(rows(cast, 5, 17, 2, 60), (std::vector<std::string>{
                                            " Escriba el nombre de la nueva pelicula",
                                            "Mañana",
                                            " Escriba el año de produccion",
                                            "1999",
                                            " Escriba el genero:",
                                            "Comedia",
                                            " Escriba la duracion:",
                                            "95 min",
                                            " Escriba el director:",
                                            "Pedro Almodóvar",
                                            " Escriba los interpretes",
                                            "",
                                            "",
                                        }));
    // The rows comparisons above show these questions without their trailing blank, so it is
    // checked here on the exact columns.
    EXPECT_EQ(rowText(cast, 9, 2, 21), " Escriba el genero: ");
    EXPECT_EQ(rowText(cast, 13, 2, 23), " Escriba el director: ");
}

TEST_F(MovieEntry, ARatingOutsideOneToFourShowsTheMenuAgain) {
    // 0 and 5 are the nearest values on either side of the range, and -1 covers a negative number.
    for (const char* refused : {"0", "5", "-1"}) {
        writeMovies({});
        ScriptedTerminal t;
        t.line("Mañana").line("1999").line("Comedia").line("95 min").line("Pedro Almodóvar");
        t.line("Carmen Maura").line(refused).line("4").line("2").line("70000").line("250");
        // Every case gets its own terminal and counter, so neither unread keys nor the record
        // buffer of one case can reach the next.
        FreshCounter session(t);
        EXPECT_EQ(runCommand(session.counter, enterNewMovie).ending, Ending::returned) << refused;
        const Screen& again = firstScreenWith(t, "Elija");
        const std::vector<std::string> menuAgain = rows(again, 11, 17, 2, 60);
        // The refusal ends without a line break, so the menu's heading continues on the same row.
        // These seven rows are the refused answer, the five rows of the second menu and its empty
        // input row.
        EXPECT_EQ(menuAgain, (std::vector<std::string>{
                                 refused,
                                 " Elija 1,2,3 o 4 Eliga la calificacion moral",
                                 "  1--> No recomendada menores 7",
                                 "  2--> No recomendada menores 13",
                                 "  3--> No recomendada menores 18",
                                 "  4--> Todos los publicos",
                                 "",
                             }))
            << refused;
        EXPECT_EQ(moviesFileBytes(), bytesOf({expectedMovie()})) << refused;
    }
}

TEST_F(MovieEntry, ANewMovieHasNoRenterNorReturnDateOfTheMovieShownBefore) {
    // The return date, the renter and the remnant bytes are all values the new entry never asks
    // for, so whatever is left of them in the shared buffer would end up in the new record.
    const MovieRecord shown = movie({.code = 8,
                                     .renterCode = 15,
                                     .returnDate = 19980110,
                                     .title = "Alien",
                                     .status = "Alquilada"},
                                    kRemnant);
    writeMovies({shown});
    // Search the rented movie first: its record is the last one the buffer held.
    terminal.line("8").byte(' ');
    // One script serves both commands: the search takes "8" and the blank, and the entry goes on
    // with the ten answers.
    typeMovie(terminal);
    run(searchMovieByCode);
    // Makes sure the buffer really holds the old date before the entry starts; without this the
    // zeros checked below could pass for the wrong reason.
    EXPECT_EQ(counter.currentMovie.returnDate, 19980110);
    EXPECT_EQ(run(enterNewMovie).ending, Ending::returned);
    const auto stored = readRecords<MovieRecord>(std::string(MOVIES_FILE));
    // An ASSERT, because stored[1] is read next and must exist.
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[1].renterCode, 0);
    EXPECT_EQ(stored[1].returnDate, 0);
    // No remnant of the longer texts of the movie shown before either.
    EXPECT_EQ(moviesFileBytes(), bytesOf({shown, expectedMovie()}));
}

TEST_F(MovieEntry, ATypoAtANumberQuestionIsRefusedAndAskedAgain) {
    writeMovies({});
    terminal.line("Mañana").line("19x5").line("1999").line("Comedia").line("95 min");
    terminal.line("Pedro Almodóvar").line("Carmen Maura").line("cuatro").line("4").line("2");
    terminal.line("70000").line("250");
    EXPECT_EQ(run(enterNewMovie).ending, Ending::returned);
    // One bell for "19x5" and one for "cuatro". Neither leaves a trace in the record: the year is
    // 1999, not the 19 that a reader stopping at the x would give.
    EXPECT_EQ(terminal.bells(), 2);
    EXPECT_EQ(moviesFileBytes(), bytesOf({expectedMovie()}));
}

TEST_F(MovieEntry, TextAnswersAreStoredAsTyped) {
    writeMovies({});
    // Two full rows of the 59-column window and two characters more: 59 + 59 + 2 = 120.
    const std::string longTitle(120, 'x');
    terminal.line(longTitle).line("1999").line("").line("95 min").line("Pedro Almodóvar");
    terminal.line("Carmen Maura").line("4").line("2").line("70000").line("250");
    EXPECT_EQ(run(enterNewMovie).ending, Ending::returned);
    MovieRecord expected = expectedMovie();
    expected.title.assign(longTitle);
    // An empty answer to a text question is accepted and stored as an empty text, not asked again.
    expected.genre.assign("");
    EXPECT_EQ(moviesFileBytes(), bytesOf({expected}));
    // The long title wrapped inside the window; the panel's frame is whole.
    const Screen& typed = firstScreenWith(terminal, "produccion");
    EXPECT_EQ(rowText(typed, 6, 2, 60), std::string(59, 'x'));
    EXPECT_EQ(rowText(typed, 7, 2, 60), std::string(59, 'x'));
    EXPECT_EQ(rowText(typed, 8, 2, 3), "xx");
    // Column 61 lies just outside the window's last column. It is read on the final screen, after
    // the long title and the later scrolling, when text running over the edge would have left
    // marks there.
    for (int row = 5; row <= 17; ++row)
        EXPECT_EQ(rowText(screen(), row, 61, 61), " ") << row;
}

}  // namespace
}  // namespace merlanto::test
