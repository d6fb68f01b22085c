// Lookups by movie code compare the whole number typed with the stored code, in every command
// that looks a movie up: a code beyond 16 bits is found, and never taken for another.
#include <gtest/gtest.h>

#include "movies/movie_commands.h"
#include "support/command_test.h"
#include "support/movie_command_test.h"
#include "support/record_builders.h"
#include "support/record_files.h"
#include "support/screen_text.h"

namespace merlanto::test {
namespace {

// Checks that movie codes are compared in all their 32 bits, using codes that would be confused if
// only the low 16 counted. One test gives each code to each of four commands and reads the card
// they show. The other rents a movie and then changes it, and compares the whole file with the
// bytes expected.
class MovieLookup : public CommandTest {
  protected:
    // The codes form two pairs with equal low 16 bits: 70000 - 65536 is 4464, and 65535 cut to a
    // signed 16-bit number is -1. In each pair the smaller code is stored first, so a shortened
    // comparison would stop at the wrong movie.
    void SetUp() override {
        writeMovies({movie({.code = 4464, .title = "Corto", .status = "Alquilada"}, kRemnant),
                     movie({.code = 70000, .title = "Largo", .status = "Alquilada"}, kRemnant),
                     movie({.code = -1, .title = "Menos", .status = "Alquilada"}, kRemnant),
                     movie({.code = 65535, .title = "Sesenta", .status = "Alquilada"}, kRemnant)});
    }
};

TEST_F(MovieLookup, EveryCommandFindsTheMovieWithTheWholeCode) {
    struct Command {
        const char* name;
        void (*run)(CounterSession&);
    };
    const Command commands[] = {{"rent", rentMovie},
                                {"return", returnMovie},
                                {"search", searchMovieByCode},
                                {"change", changeMovieData}};
    struct Case {
        const char* typed;
        const char* code;
    };
    const Case cases[] = {{"70000", "70000"}, {"4464", "4464"}, {"65535", "65535"}, {"-1", "-1"}};
    for (const Command& command : commands) {
        for (const Case& c : cases) {
            ScriptedTerminal t;
            // The code is the only input, so a command that asks for more stops there with the
            // card still on the screen.
            t.line(c.typed);
            FreshCounter session(t);
            runCommand(session.counter, command.run);
            // The card of the movie found, and only of that movie.
            const std::string shown = screenText(t.presented());
            // The space after the code keeps a longer number with the same beginning from
            // matching, such as 700001 for 70000.
            const std::string codeLine = std::string(" Codigo      : ") + c.code + " ";
            EXPECT_NE(shown.find(codeLine), std::string::npos) << command.name << " " << c.typed;
            EXPECT_EQ(shown.find("Pelicula no encontrada"), std::string::npos)
                << command.name << " " << c.typed;
        }
    }
}

TEST_F(MovieLookup, ACodeBeyondSixteenBitsIsRentedAndChangedItself) {
    // Replaces the rented movies from SetUp with two available ones, so that the rental can go
    // through.
    writeMovies({movie({.code = 4464, .title = "Corto", .status = "Disponible"}, kRemnant),
                 movie({.code = 70000, .title = "Largo", .status = "Disponible"}, kRemnant)});
    writeMembers({member({.name = "Ana Lopez", .dni = 12345693, .phone = 915550015, .code = 15})});
    terminal.line("70000").byte('s').line("15").line("s").byte(' ').byte(' ').byte(' ');
    EXPECT_EQ(run(rentMovie).ending, Ending::returned);
    // The second command runs on the same terminal and session, and finds the record as the rental
    // left it in the file.
    terminal.line("70000").byte(' ').line("10").line("19980301");
    EXPECT_EQ(run(changeMovieData).ending, Ending::returned);
    EXPECT_TRUE(terminal.scriptDone());

    // Built as available and then assigned the shorter Alquilada, the same steps the record goes
    // through in the file, because the comparison covers the bytes past each text too.
    MovieRecord largo = movie({.code = 70000, .title = "Largo", .status = "Disponible"}, kRemnant);
    largo.status.assign("Alquilada");
    largo.renterCode = 15;
    largo.returnDate = 19980301;
    EXPECT_EQ(moviesFileBytes(),
              bytesOf({movie({.code = 4464, .title = "Corto", .status = "Disponible"}, kRemnant),
                       largo}));
}

}  // namespace
}  // namespace merlanto::test
