#include "shop_fixtures.h"

#include <fstream>
#include <sstream>

#include "base/cp437.h"
#include "store/file_steps.h"

namespace merlanto::test {

MovieRecord shopMovie(std::int32_t code, std::string_view cp437Title, std::string_view status,
                      std::int32_t renterCode) {
    MovieRecord movie{};
    movie.rating = 2;
    movie.code = code;
    movie.year = 1990 + code;
    movie.renterCode = renterCode;
    movie.price = -code * 100;
    movie.returnDate = 20240100 + code;
    movie.cast.assign("Actor \"Uno\", Actriz Dos");
    movie.director.assign("Niño Ñandú"_cp);
    movie.duration.assign("98 min\r\nmás o menos"_cp);
    movie.quantity.assign("3");
    movie.title.assign(cp437Title);
    movie.genre.assign("");
    movie.status.assign(status);
    return movie;
}

GameRecord shopGame(std::int16_t code, std::string_view cp437Name, std::string_view status) {
    GameRecord game{};
    game.name.assign(cp437Name);
    game.console.assign("Consola 16 bits");
    game.code = code;
    game.price = static_cast<std::int16_t>(-code);
    game.quantity = 32767;
    game.status.assign(status);
    return game;
}

MemberRecord shopMember(std::int32_t code, std::string_view cp437Name) {
    MemberRecord member{};
    member.name.assign(cp437Name);
    member.dni = 2147483647;
    member.address.assign("C/ Mayor, 1º"_cp);
    member.phone = -2147483647 - 1;
    member.code = code;
    return member;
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
