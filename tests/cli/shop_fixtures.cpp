/*
 * Builds records with awkward texts and extreme numbers, writes them as the shop's data files, and
 * reads or writes whole files as raw bytes. Movie and game prices follow from the code, so a test
 * can work out what a row must hold. writeSmallShop writes under relative names, so a test has to
 * make its shop folder the current directory first.
 */
#include "shop_fixtures.h"

#include <fstream>
#include <sstream>

#include "base/cp437.h"
#include "store/file_steps.h"
#include "support/record_builders.h"

namespace merlanto::test {

MovieRecord shopMovie(std::int32_t code, std::string_view cp437Title, std::string_view status,
                      std::int32_t renterCode) {
    // Code 9 gives year 1999, price -900 and return date 20240109, which tells the rows of an
    // export apart.
    return movie({.rating = 2,
                  .code = code,
                  .year = 1990 + code,
                  .renterCode = renterCode,
                  .price = -code * 100,
                  .returnDate = 20240100 + code,
                  .cast = "Actor \"Uno\", Actriz Dos",
                  .director = "Niño Ñandú"_cp,
                  .duration = "98 min\r\nmás o menos"_cp,
                  .quantity = "3",
                  .title = cp437Title,
                  .genre = "",
                  .status = status});
}

GameRecord shopGame(std::int16_t code, std::string_view cp437Name, std::string_view status) {
    // The minus sign turns the 16-bit code into an int, hence the cast back; code -4 gives price
    // 4.
    return game({.name = cp437Name,
                 .console = "Consola 16 bits",
                 .code = code,
                 .price = static_cast<std::int16_t>(-code),
                 .quantity = 32767,
                 .status = status});
}

MemberRecord shopMember(std::int32_t code, std::string_view cp437Name) {
    // The least 32-bit number is written as a subtraction because 2147483648 does not fit an int.
    return member({.name = cp437Name,
                   .dni = 2147483647,
                   .address = "C/ Mayor, 1º"_cp,
                   .phone = -2147483647 - 1,
                   .code = code});
}

void writeSmallShop() {
    writeRecords<MovieRecord>(MOVIES_FILE, {shopMovie(7, "Titanic", "Disponible"),
                                            shopMovie(8, "El año, \"final\""_cp, "Alquilada", 15),
                                            shopMovie(9, "", "Disponible")});
    writeRecords<GameRecord>(GAMES_FILE, {shopGame(3, "Tetris", "Disponible"),
                                          shopGame(-4, "Pac-Man ░▒▓"_cp, "Alquilado")});
    writeRecords<MemberRecord>(MEMBERS_FILE,
                               {shopMember(15, "Ana López"_cp), shopMember(16, "Luis Gil")});
}

std::string fileText(const std::filesystem::path& file) {
    // A file that cannot be opened gives an empty string, not an error.
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeText(const std::filesystem::path& file, std::string_view text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
}

}  // namespace merlanto::test
