// Makes a shop folder for the command-line figures: `shop_data_make FOLDER COUNT` writes COUNT
// movies with every text filled (commas, quotes and accented letters among them, so the CSV
// quotes and converts), one in four rented to one of the 1,000 members, and no games.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "filled_movie.h"

#include "base/cp437.h"
#include "store/file_steps.h"
#include "store/records.h"

int main(int argc, char** argv) {
    using namespace merlanto;
    if (argc != 3) {
        std::cerr << "usage: shop_data_make FOLDER COUNT\n";
        return 2;
    }
    const std::string folder = argv[1];
    const long count = std::atol(argv[2]);
    std::ofstream movies(folder + "/nuevas.mto", std::ios::binary | std::ios::trunc);
    MovieRecord movie = filledMovie();
    for (long i = 0; i < count; ++i) {
        movie.rating = static_cast<std::int32_t>(1 + i % 4);
        movie.code = static_cast<std::int32_t>(i + 1);
        movie.year = static_cast<std::int32_t>(1950 + i % 75);
        movie.price = static_cast<std::int32_t>(100 + i % 400);
        movie.renterCode = static_cast<std::int32_t>(i % 1000);
        movie.returnDate = 20260101;
        movie.title.assign(std::string("El año de la película número "_cp) + std::to_string(i + 1));
        movie.status.assign(i % 4 == 0 ? MOVIE_RENTED : MOVIE_AVAILABLE);
        const auto bytes = movie.encode();
        movies.write(reinterpret_cast<const char*>(bytes.data()),
                     static_cast<std::streamsize>(bytes.size()));
    }
    // No games: an empty file.
    std::ofstream games(folder + "/juegos.mto", std::ios::binary | std::ios::trunc);
    // The members the movies were rented to, so the shop is sound.
    std::ofstream members(folder + "/socios.mto", std::ios::binary | std::ios::trunc);
    MemberRecord member{};
    member.address.assign("Calle Mayor, 1");
    for (std::int32_t code = 0; code < 1000; ++code) {
        member.code = code;
        member.name.assign("Socio " + std::to_string(code));
        const auto bytes = member.encode();
        members.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<std::streamsize>(bytes.size()));
    }
    return movies.good() ? 0 : 1;
}
