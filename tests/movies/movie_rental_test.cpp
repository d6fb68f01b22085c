// The movie rental through the scripted terminal: the code panel, the movie card, the member
// step over the members file, the record rewritten in place and the refusals that change
// nothing.
#include <gtest/gtest.h>

#include "console/colours.h"
#include "console/console.h"
#include "movies/movie_commands.h"
#include "shell/menu_state.h"
#include "store/records.h"
#include "support/command_test.h"
#include "support/movie_command_test.h"
#include "support/record_builders.h"
#include "support/record_files.h"
#include "support/record_fixtures.h"
#include "support/screen_text.h"

namespace merlanto::test {
namespace {

class MovieRental : public MovieCommandTest {
  protected:
    void SetUp() override {
        writeShop({titanic, rented, titanicCopy});
        writeMembers(
            {member({.name = "Ana Lopez", .dni = 12345693, .phone = 915550015, .code = 15}),
             member({.name = "Luis Gil", .dni = 12345698, .phone = 915550020, .code = 20}),
             member({.name = "Eva Gil", .dni = 12345698, .phone = 915550020, .code = 20})});
    }

    // Titanic was rented to member 3 before and has come back.
    MovieRecord titanic =
        movie({.code = 7, .renterCode = 3, .title = "Titanic", .status = "Disponible"}, kRemnant);
    MovieRecord rented =
        movie({.code = 8, .renterCode = 3, .title = "Alien", .status = "Alquilada"}, kRemnant);
    MovieRecord titanicCopy =
        movie({.code = 7, .title = "Titanic II", .status = "Disponible"}, kRemnant);
};

TEST_F(MovieRental, RentsTheMovieToTheConfirmedMember) {
    terminal.line("7").byte('s').line("15").line("s").byte(' ').byte(' ').byte(' ');
    EXPECT_EQ(run(rentMovie).ending, Ending::returned);
    EXPECT_TRUE(terminal.scriptDone());

    MovieRecord expected = titanic;
    expected.status.assign("Alquilada");
    expected.renterCode = 15;
    EXPECT_EQ(moviesFileBytes(), bytesOf({expected, rented, titanicCopy}));
    // Only the renter and the status of record 0 changed on disk.
    for (const auto& [first, last] : differingRanges(before, moviesFileBytes())) {
        const bool inRenter = first >= 12 && last <= 16;
        const bool inStatus = first >= 1230 && last <= 1431;
        EXPECT_TRUE(inRenter || inStatus) << first << ".." << last;
    }
    EXPECT_EQ(counter.chosenRenterCode, 15);

    EXPECT_EQ(rows(screen(), 5, 7, 2, 40),
              (std::vector<std::string>{"", "Alquilada Pelicula alquilada", ""}));
    EXPECT_EQ(screen().cell(2, 6).attribute, attributeOf(LIGHT_GREEN, BLACK));
    EXPECT_EQ(console.screen().window().right, 80);
    EXPECT_EQ(console.screen().window().bottom, 25);
}

TEST_F(MovieRental, AsksForTheCodeInTheSmallPanel) {
    terminal.type("7");
    run(rentMovie);
    const Screen& asked = terminal.snapshots().front();
    EXPECT_EQ(rowText(asked, 3, 1, 3), "∙══");
    EXPECT_EQ(rowText(asked, 10, 50, 50), "╝");
    EXPECT_EQ(rows(asked, 5, 7, 3, 49),
              (std::vector<std::string>{"", "Introduzca el n° de pelicula a alquilar", ""}));
    EXPECT_EQ(asked.cursorScreenColumn(), 3);
    EXPECT_EQ(asked.cursorScreenRow(), 7);
}

TEST_F(MovieRental, ShowsTheCardAndAsksWithOneKey) {
    terminal.line("7");
    run(rentMovie);
    EXPECT_EQ(rows(screen(), 5, 17, 2, 60),
              joinedLines({kDefaultCardHead,
                           {
                               " Cal.Moral   :  No recomendada menores 13 a.",
                               " Estado      : Disponible",
                               "",
                               " ¿Alquilar? (S/N)",
                           }}));
    // The question keeps its trailing blank; the key is read without echo.
    EXPECT_EQ(screen().cursorScreenColumn(), 2 + 18);
    EXPECT_EQ(rowText(screen(), 3, 1, 1), "∙");
    EXPECT_EQ(rowText(screen(), 23, 80, 80), "╝");
    EXPECT_EQ(screen().cell(3, 17).attribute, attributeOf(LIGHT_GREEN, BLACK));
}

TEST_F(MovieRental, AsksForTheMemberOnTheWholeScreenAndShowsEachMemberWithTheCode) {
    terminal.line("7").byte('s').type("20");
    run(rentMovie);
    // The member question stands in its own small panel at the top left of the screen.
    const Screen& asked = terminal.presented();
    EXPECT_EQ(rowText(asked, 3, 1, 1), "∙");
    EXPECT_EQ(rowText(asked, 3, 50, 50), "╗");
    EXPECT_EQ(rowText(asked, 6, 3, 31), "Introduzca el codigo de socio");
    EXPECT_EQ(rowText(asked, 12, 60, 62), "░░░");

    ScriptedTerminal both;
    both.line("7").byte('s').line("20");
    FreshCounter session(both);
    runCommand(session.counter, rentMovie);
    EXPECT_EQ(rows(both.presented(), 5, 14, 2, 40),
              (std::vector<std::string>{
                  "",
                  " Nombre     : Luis Gil",
                  " Direccion  : Calle Mayor 1",
                  " D.N.I.     : 12345698",
                  " Telefono   : 915550020",
                  " Codigo     : 20",
                  "",
                  // The title wraps in the member window's 39 columns.
                  "¿Alquilar la pelicula Titanic a este so",
                  "cio? (S/N)",
                  "",
              }));
}

TEST_F(MovieRental, AcceptedMemberCodeIsEchoedTwiceBeforeTheKeyPrompt) {
    terminal.line("7").byte('s').line("15").line("si");
    run(rentMovie);
    EXPECT_EQ(rows(screen(), 14, 16, 2, 40),
              (std::vector<std::string>{"si", "1515", " PULSE UNA TECLA PARA CONTINUAR"}));
}

TEST_F(MovieRental, ARefusedMovieLeadsToTheNextWithTheSameCode) {
    terminal.line("7").byte('n');
    run(rentMovie);
    EXPECT_EQ(rows(screen(), 15, 17, 2, 60),
              (std::vector<std::string>{" Estado      : Disponible", "", " ¿Alquilar? (S/N)"}));
    EXPECT_EQ(rowText(screen(), 5, 2, 40), " Titulo      : Titanic II              ");

    ScriptedTerminal again;
    again.line("7").byte('n').byte('S').line("15").line("S").byte(' ').byte(' ').byte(' ');
    FreshCounter session(again);
    EXPECT_EQ(runCommand(session.counter, rentMovie).ending, Ending::returned);
    MovieRecord expected = titanicCopy;
    expected.status.assign("Alquilada");
    expected.renterCode = 15;
    EXPECT_EQ(moviesFileBytes(), bytesOf({titanic, rented, expected}));
}

TEST_F(MovieRental, EndsQuietlyWhenEveryMovieWithTheCodeIsRefused) {
    terminal.line("7").byte('n').byte(27);
    EXPECT_EQ(run(rentMovie).ending, Ending::returned);
    EXPECT_EQ(moviesFileBytes(), before);
    EXPECT_FALSE(anyScreenWith(terminal, "Pelicula no encontrada"));
}

TEST_F(MovieRental, RefusesAMovieThatIsRentedOut) {
    terminal.line("8").byte(' ');
    EXPECT_EQ(run(rentMovie).ending, Ending::returned);
    EXPECT_EQ(moviesFileBytes(), before);
    EXPECT_EQ(rows(screen(), 14, 17, 2, 60),
              (std::vector<std::string>{" Estado      : Alquilada", "Alquilada a  : 3", "",
                                        " Esta pelicula ya esta alquilada"}));
}

TEST_F(MovieRental, MovieOrMemberNotFoundChangesNothing) {
    struct Case {
        const char* movieCode;
        const char* memberCode;
        std::vector<std::string> message;
    };
    // The member notice is one column wider than its window and runs on to the next row.
    const Case cases[] = {
        {"99", nullptr, {"", " Pelicula no encontrada", ""}},
        {"7", "99", {"", " No se ha encontrado el socio de codigo", " 99"}},
        {"7", "0", {"", " No se ha encontrado el socio de codigo", " 0"}},
    };
    for (const Case& c : cases) {
        ScriptedTerminal t;
        t.line(c.movieCode);
        if (c.memberCode != nullptr) t.byte('s').line(c.memberCode);
        t.byte(' ');
        FreshCounter session(t);
        EXPECT_EQ(runCommand(session.counter, rentMovie).ending, Ending::returned) << c.movieCode;
        EXPECT_TRUE(t.scriptDone()) << c.movieCode;
        EXPECT_EQ(rows(t.presented(), 4, 6, 2, 60), c.message);
        EXPECT_EQ(moviesFileBytes(), before) << c.movieCode;
    }
}

TEST_F(MovieRental, AnEmptyMoviesFileFindsNothing) {
    writeMovies({});
    terminal.line("7").byte(' ');
    EXPECT_EQ(run(rentMovie).ending, Ending::returned);
    EXPECT_EQ(rowText(screen(), 5, 2, 24), " Pelicula no encontrada");
    EXPECT_TRUE(moviesFileBytes().empty());
}

TEST_F(MovieRental, EveryMemberWithTheCodeMustBeAccepted) {
    struct Case {
        const char* first;
        const char* second;
        bool rented;
    };
    const Case cases[] = {
        {"s", "s", true},
        {"s", "n", false},
        {"n", "s", false},
        {"", "s", false},
    };
    for (const Case& c : cases) {
        writeMovies({titanic, rented, titanicCopy});
        ScriptedTerminal t;
        t.line("7").byte('s').line("20").line(c.first);
        // An empty answer line is a no, and one more line is taken and dropped after it.
        if (std::string(c.first).empty()) t.line("ignored");
        t.byte(' ').line(c.second).byte(' ').byte(' ').byte(' ');
        FreshCounter session(t);
        EXPECT_EQ(runCommand(session.counter, rentMovie).ending, Ending::returned);
        MovieRecord expected = titanic;
        if (c.rented) {
            expected.status.assign("Alquilada");
            expected.renterCode = 20;
        }
        EXPECT_EQ(moviesFileBytes(), bytesOf({expected, rented, titanicCopy}))
            << c.first << "/" << c.second;
        EXPECT_EQ(anyScreenWith(t, "Alquilada Pelicula alquilada"), c.rented);
    }
}

// The answer is one whole key: an extended key is a no and leaves nothing behind, neither for
// the next movie's question (Delete is 0 and 83, a capital S) nor for the menus.
TEST_F(MovieRental, AnExtendedKeyAtTheQuestionIsANoAndLeavesNothingBehind) {
    for (const Key key : {Key::Delete, Key::Up}) {
        ScriptedTerminal t;
        t.line("7").key(key);
        FreshCounter session(t);
        // The script ends at Titanic II's question: nothing has answered it.
        EXPECT_EQ(runCommand(session.counter, rentMovie).ending, Ending::scriptEnded);
        EXPECT_FALSE(anyScreenWith(t, "Introduzca el codigo de socio"));
        EXPECT_EQ(rows(t.presented(), 17, 17, 2, 40),
                  (std::vector<std::string>{" ¿Alquilar? (S/N)"}));
        EXPECT_EQ(moviesFileBytes(), before);
    }

    writeMovies({titanic});
    terminal.choose("Cambios", " Alquilar pelicula").line("7").alt('l');
    runWholeProgram(freshCounter);
    EXPECT_TRUE(anyScreenWith(terminal, " ¿Alquilar? (S/N)"));
    EXPECT_EQ(freshCounter.menu.currentMenu, 3);  // Alt+L's scan code did not open "Listar"
    EXPECT_EQ(rowText(terminal.presented(), 5, 1, 10), "░░░░░░░░░░");
    EXPECT_EQ(moviesFileBytes(), bytesOf({titanic}));
}

// Another counter rents the same copy to member 20 while this one is asking about member 15:
// the later confirmation writes nothing, says why, and the file keeps the first rental.
TEST_F(MovieRental, AMovieRentedAtAnotherCounterMeanwhileIsNotRentedAgain) {
    MovieRecord theirs = titanic;
    theirs.status.assign("Alquilada");
    theirs.renterCode = 20;
    terminal.line("7").byte('s').line("15");
    terminal.run([&] { patchFileBytes("nuevas.mto", 0, bytesOf({theirs})); });
    terminal.line("s").byte(' ').byte(' ').key(Key::Up);
    EXPECT_EQ(run(rentMovie).ending, Ending::returned);
    EXPECT_TRUE(terminal.scriptDone());  // the notice took the whole arrow key

    EXPECT_EQ(moviesFileBytes(), bytesOf({theirs, rented, titanicCopy}));
    EXPECT_EQ(rows(screen(), 5, 8, 2, 40),
              (std::vector<std::string>{"", " Registro cambiado en otro mostrador",
                                        " Repita la operacion", ""}));
    EXPECT_FALSE(anyScreenWith(terminal, "Pelicula alquilada"));
    // As after a decline: the buffer holds the movie as it was shown.
    EXPECT_EQ(counter.currentMovie.encode(), titanic.encode());
    EXPECT_EQ(console.screen().window().right, 80);
}

}  // namespace
}  // namespace merlanto::test
