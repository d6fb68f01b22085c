// The movie return through the scripted terminal: the card, the one-key question, the status
// rewritten in place with the last renter kept, and the refusals that change nothing.
#include <gtest/gtest.h>

#include "console/console.h"
#include "movies/movie_commands.h"
#include "support/command_test.h"
#include "support/movie_command_test.h"
#include "support/record_builders.h"
#include "support/record_files.h"
#include "support/record_fixtures.h"
#include "support/screen_text.h"

namespace merlanto::test {
namespace {

// Runs the movie return command against a movie file of four records and compares the file bytes
// and the screen afterwards. A script types the code, answers the question for a movie that is not
// available and presses a last key to leave the closing notice. An accepted return ends the
// command, while a declined movie makes it look further in the file for the same code. SetUp
// writes the records before each test, and the expected files are built from copies of the same
// members, so a byte changed elsewhere fails the comparison.
class MovieReturn : public MovieCommandTest {
  protected:
    // The order matters: alien is the second record, so it starts at byte 1431, and it stands
    // before alienCopy, which has the same code 8 and is therefore offered second.
    void SetUp() override { writeShop({titanic, alien, alienCopy, lost}); }

    MovieRecord titanic = availableTitanic();
    MovieRecord alien = movie({.code = 8,
                               .renterCode = 3,
                               .returnDate = 19980110,
                               .title = "Alien",
                               .status = "Alquilada"},
                              kRemnant);
    MovieRecord alienCopy =
        movie({.code = 8, .renterCode = 4, .title = "Alien II", .status = "Alquilada"}, kRemnant);
    MovieRecord lost = movie({.code = 9, .title = "Perdida", .status = "En reparacion"}, kRemnant);
};

TEST_F(MovieReturn, TakesBackARentedMovieAndKeepsItsLastRenter) {
    // The code, the answer and the key that leaves the notice. Alien II also has code 8 and is
    // rented, yet no second answer is needed, because a successful return ends the command.
    terminal.line("8").byte('s').byte(' ');
    EXPECT_EQ(run(returnMovie).ending, Ending::returned);
    EXPECT_TRUE(terminal.scriptDone());
    // Only the status differs from alien, so the comparison also proves that renter 3 and the
    // return date stay in the record.
    MovieRecord expected = alien;
    expected.status.assign("Disponible");
    EXPECT_EQ(moviesFileBytes(), bytesOf({titanic, expected, alienCopy, lost}));
    // With records of 1431 bytes, the change must lie between byte 2661 (1431 + 1230) and byte
    // 2862 (2 * 1431), the tail of the second record.
    for (const auto& [first, last] : differingRanges(before, moviesFileBytes())) {
        EXPECT_TRUE(first >= 1431 + 1230 && last <= std::size_t{2} * 1431) << first << ".." << last;
    }
    // The result stands below the card and the question, in the 39-column window.
    EXPECT_EQ(rows(screen(), 12, 17, 2, 40), (std::vector<std::string>{
                                                 " Estado      : Alquilada",
                                                 "Alquilada a  : 3",
                                                 "",
                                                 " ¿Devolver? (S/N)",
                                                 "Disponible Pelicula devuelta",
                                                 "",
                                             }));
    // Column 41 is just right of the window, which spans columns 2 to 40; a blank there shows that
    // the card's text did not run over the edge in this row.
    EXPECT_EQ(rowText(screen(), 5, 41, 41), " ");
}

TEST_F(MovieReturn, RefusesAnAvailableMovie) {
    // No answer is scripted: an available movie gets the notice without a question, and the space
    // leaves it.
    terminal.line("7").byte(' ');
    EXPECT_EQ(run(returnMovie).ending, Ending::returned);
    EXPECT_TRUE(terminal.scriptDone());
    EXPECT_EQ(moviesFileBytes(), before);
    // The rating text wraps in the 39-column window.
    EXPECT_EQ(rows(screen(), 13, 17, 2, 40),
              (std::vector<std::string>{" Cal.Moral   :  No recomendada menores", "13 a.",
                                        " Estado      : Disponible", "",
                                        " Esta pelicula ya esta disponible"}));
}

TEST_F(MovieReturn, ARefusedMovieLeadsToTheNextWithTheSameCode) {
    // The n declines Alien and the capital S accepts Alien II, so both cases of the letter count
    // as yes across these tests.
    terminal.line("8").byte('n').byte('S').byte(' ');
    EXPECT_EQ(run(returnMovie).ending, Ending::returned);
    EXPECT_TRUE(terminal.scriptDone());
    MovieRecord expected = alienCopy;
    expected.status.assign("Disponible");
    EXPECT_EQ(moviesFileBytes(), bytesOf({titanic, alien, expected, lost}));
    // The second movie's card, with its own renter, and the question again.
    const Screen& second = firstScreenWith(terminal, "Alquilada a  : 4");
    EXPECT_EQ(rows(second, 15, 17, 2, 40),
              (std::vector<std::string>{"Alquilada a  : 4", "", " ¿Devolver? (S/N)"}));
}

// The answer is one whole key: Delete (0 and 83, a capital S) declines Alien and does not take
// Alien II back unasked.
TEST_F(MovieReturn, AnExtendedKeyDeclinesOneMovieAndLeavesNothingBehind) {
    terminal.line("8").key(Key::Delete);
    // The script runs out while the command waits at the second question, which shows that Alien
    // II was offered but not answered.
    EXPECT_EQ(run(returnMovie).ending, Ending::scriptEnded);
    EXPECT_EQ(moviesFileBytes(), before);
    EXPECT_FALSE(anyScreenWith(terminal, "Pelicula devuelta"));
    EXPECT_EQ(rows(screen(), 17, 17, 2, 40), (std::vector<std::string>{" ¿Devolver? (S/N)"}));
}

TEST_F(MovieReturn, OtherKeysRefuseAndTheCommandEndsQuietly) {
    // The letter n, Escape and Enter. Each is sent twice because two movies have code 8, and no
    // further key follows, since declining the last one shows no notice to leave.
    for (const std::uint8_t key : {std::uint8_t{'n'}, std::uint8_t{27}, std::uint8_t{13}}) {
        ScriptedTerminal t;
        t.line("8").byte(key).byte(key);
        FreshCounter session(t);
        EXPECT_EQ(runCommand(session.counter, returnMovie).ending, Ending::returned) << int{key};
        EXPECT_TRUE(t.scriptDone());
        EXPECT_EQ(moviesFileBytes(), before) << int{key};
    }
}

TEST_F(MovieReturn, AMovieWithAnyOtherStatusIsOfferedAndBecomesAvailable) {
    // The record's status is "En reparacion", neither rented nor available. The question is still
    // asked, so "Disponible" is the status that blocks a return, not "Alquilada" the one that
    // allows it.
    terminal.line("9").byte('s').byte(' ');
    EXPECT_EQ(run(returnMovie).ending, Ending::returned);
    MovieRecord expected = lost;
    expected.status.assign("Disponible");
    EXPECT_EQ(moviesFileBytes(), bytesOf({titanic, alien, alienCopy, expected}));
}

TEST_F(MovieReturn, ACodeNoMovieHasChangesNothing) {
    for (const bool empty : {false, true}) {
        if (empty) writeMovies({});
        // Taken after the possible rewrite, because the second round starts from an empty movie
        // file and not from the shop that SetUp wrote.
        const auto files = moviesFileBytes();
        ScriptedTerminal t;
        t.line("99").byte(' ');
        FreshCounter session(t);
        EXPECT_EQ(runCommand(session.counter, returnMovie).ending, Ending::returned);
        EXPECT_TRUE(t.scriptDone());
        EXPECT_EQ(rows(t.presented(), 5, 5, 2, 40),
                  (std::vector<std::string>{" Pelicula no encontrada"}));
        EXPECT_EQ(moviesFileBytes(), files);
    }
}

// Another counter takes the movie back first: this counter's late confirmation writes nothing,
// so it cannot mark as available a copy rented out again since.
TEST_F(MovieReturn, AMovieReturnedAtAnotherCounterMeanwhileIsNotWrittenAgain) {
    MovieRecord theirs = alien;
    theirs.status.assign("Disponible");
    terminal.line("8");
    // This step runs between the typed code and the answer, when the card has already been read.
    // It overwrites the second record, at byte 1431, as another counter would.
    terminal.run([&] { patchFileBytes("nuevas.mto", 1431, bytesOf({theirs})); });
    terminal.byte('s').byte(' ');
    EXPECT_EQ(run(returnMovie).ending, Ending::returned);
    EXPECT_TRUE(terminal.scriptDone());

    EXPECT_EQ(moviesFileBytes(), bytesOf({titanic, theirs, alienCopy, lost}));
    EXPECT_EQ(rows(screen(), 15, 17, 2, 40),
              (std::vector<std::string>{" ¿Devolver? (S/N)", " Registro cambiado en otro mostrador",
                                        " Repita la operacion"}));
    // Writing the return again would leave the very same bytes, so the file comparison alone
    // cannot detect it; the missing success text and the notice above do.
    EXPECT_FALSE(anyScreenWith(terminal, "Pelicula devuelta"));
}

}  // namespace
}  // namespace merlanto::test
