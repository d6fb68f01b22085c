/*
 * Supplies movies whose bytes past each text are set, helpers that put records in the shop's
 * files, and the card lines expected on screen. The movies take what they do not name from the
 * record builder's defaults, so those defaults and the line lists must change together.
 */
#include "support/movie_command_test.h"

#include "store/file_steps.h"
#include "support/record_builders.h"
#include "support/record_files.h"
#include "support/test_folder.h"

namespace merlanto::test {

void writeMovies(const std::vector<MovieRecord>& movies) {
    writeRecords<MovieRecord>(std::string(MOVIES_FILE), movies);
}

void writeMembers(const std::vector<MemberRecord>& members) {
    writeRecords<MemberRecord>(std::string(MEMBERS_FILE), members);
}

std::vector<std::uint8_t> moviesFileBytes() {
    return readFileBytes(std::string(MOVIES_FILE));
}

MovieRecord availableTitanic() {
    return movie({.code = 7, .title = "Titanic", .status = "Disponible"}, kRemnant);
}

MovieRecord rentedTitanic() {
    // Designated initializers must keep the order of MovieFields, so renterCode and returnDate
    // stand between code and title.
    return movie({.code = 7,
                  .renterCode = 3,
                  .returnDate = 19980110,
                  .title = "Titanic",
                  .status = "Alquilada"},
                 kRemnant);
}

const std::vector<std::string> kDefaultCardHead = {
    " Titulo      : Titanic",
    " Año         : 1997",
    " Genero      : Drama",
    " Duracion    : 194 min",
    " Director    : James Cameron",
    " Interpretes : Leonardo DiCaprio, Kate Winslet",
    " Codigo      : 7",
    " Cantidad    : 3",
    " Precio      : 300",
};

const std::vector<std::string> kRentedCardEnd = {
    " Fecha vuelta: 19980110",         " Estado     : Alquilada", "Alquilada a : 3", "", "",
    " PULSE UNA TECLA PARA CONTINUAR",
};

// The cast breaks at a word: up to "Kate" the row has 38 characters, and " Winslet" would make it
// 46, past the 39 columns.
const std::vector<std::string> kDefaultCardInNarrowWindow = {
    " Genero      : Drama",
    " Duracion    : 194 min",
    " Director    : James Cameron",
    " Interpretes : Leonardo DiCaprio, Kate",
    "Winslet",
    " Codigo      : 7",
    " Cantidad    : 3",
    " Precio      : 300",
    " Fecha vuelta: 0",
    " Estado     : Disponible",
    "",
    "",
    " PULSE UNA TECLA PARA CONTINUAR",
};

// Keeps the order of the parts: kDefaultCardHead and then kRentedCardEnd give 9 + 6 = 15 lines.
std::vector<std::string> joinedLines(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> lines;
    for (const std::vector<std::string>& part : parts)
        lines.insert(lines.end(), part.begin(), part.end());
    return lines;
}

}  // namespace merlanto::test
