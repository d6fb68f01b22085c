// Makes a shop folder for the catalogue's figures: `catalogue_shop_make FOLDER COUNT WORDS`
// writes COUNT movies whose titles, directors and casts are drawn from a few thousand real words
// (every twentieth word of the word list WORDS that code page 437 can hold), with twenty genres,
// years from 1930 to 2024 and one movie in four rented; and a hundred games. The same arguments
// make the same shop.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "base/cp437.h"
#include "store/cp437_text.h"
#include "store/records.h"

namespace {

using namespace merlanto;

// Kept as the source's own text and converted to code page 437 for each movie; the draw takes its
// range from the array's size, so a genre can be added here alone.
constexpr const char* genres[] = {
    "Drama",      "Comedia",  "Acción",    "Aventuras",  "Ciencia ficción", "Terror",
    "Suspense",   "Romance",  "Animación", "Documental", "Western",         "Musical",
    "Bélica",     "Fantasía", "Policíaca", "Histórica",  "Infantil",        "Comedia dramática",
    "Cine negro", "Biografía"};

// Records go out back to back, N bytes each, with no header or separator between them.
template <std::size_t N>
void write(std::ofstream& out, const std::array<std::uint8_t, N>& bytes) {
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(N));
}

// Changes only a plain a to z, 32 below which lies its capital; a word that starts with an
// accented letter or a digit comes back as it was.
std::string capitalised(std::string word) {
    if (!word.empty() && word[0] >= 'a' && word[0] <= 'z')
        word[0] = static_cast<char>(word[0] - 32);
    return word;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: catalogue_shop_make FOLDER COUNT WORDS\n";
        return 2;
    }
    const std::string folder = argv[1];
    const long count = std::atol(argv[2]);
    std::ifstream list(argv[3]);
    std::vector<std::string> words;
    std::string line;
    for (long n = 0; std::getline(list, line); ++n) {
        if (n % 20 != 0 || line.size() < 3 || line.find('\'') != std::string::npos) continue;
        const Cp437Conversion converted = cp437FromUtf8(line);
        if (converted.problem.empty()) words.push_back(converted.bytes);
    }
    // A thousand kept words need a list of at least 19,981 lines. A list that can't be opened ends
    // here too, before a draw would divide by zero.
    if (words.size() < 1000) {
        std::cerr << "catalogue_shop_make: " << argv[3] << " holds too few words\n";
        return 1;
    }
    // The seed is fixed and each draw is a plain remainder, so one draw more or fewer changes
    // everything after it.
    std::mt19937_64 random(20260301);
    auto word = [&] { return words[random() % words.size()]; };
    auto name = [&] { return capitalised(word()) + " " + capitalised(word()); };

    std::ofstream movies(folder + "/nuevas.mto", std::ios::binary | std::ios::trunc);
    MovieRecord movie{};
    for (long i = 0; i < count; ++i) {
        std::string title = capitalised(word());
        // One to four more words, so a title has two to five.
        for (std::uint64_t n = 1 + random() % 4; n > 0; --n)
            title += " " + word();
        std::string cast = name();
        for (int n = 0; n < 3; ++n)
            cast += ", " + name();
        // The words are already in code page 437, one byte a letter, so the cut can't split an
        // accented one.
        movie.title.assign(title.substr(0, 200));
        movie.director.assign(name());
        movie.cast.assign(cast.substr(0, 200));
        movie.genre.assign(cp437FromUtf8(genres[random() % std::size(genres)]).bytes);
        movie.duration.assign(std::to_string(80 + random() % 100) + " min");
        movie.quantity.assign("1 copia");
        movie.rating = static_cast<std::int32_t>(1 + random() % 4);
        movie.code = static_cast<std::int32_t>(i + 1);
        movie.year = static_cast<std::int32_t>(1930 + random() % 95);
        movie.price = static_cast<std::int32_t>(100 + random() % 400);
        // Renter, return date and status share one test, so they agree: movie 0 is rented to 1,
        // movie 4 to 5, movie 1000 to 1 again.
        movie.renterCode = i % 4 == 0 ? static_cast<std::int32_t>(1 + i % 1000) : 0;
        movie.returnDate = i % 4 == 0 ? 20260310 : 0;
        movie.status.assign(i % 4 == 0 ? MOVIE_RENTED : MOVIE_AVAILABLE);
        write(movies, movie.encode());
    }
    std::ofstream games(folder + "/juegos.mto", std::ios::binary | std::ios::trunc);
    GameRecord game{};
    for (int i = 0; i < 100; ++i) {
        game.name.assign(capitalised(word()) + " " + word());
        game.console.assign(i % 2 == 0 ? "Mega Drive" : "Super Nintendo");
        game.code = static_cast<std::int16_t>(i + 1);
        game.price = static_cast<std::int16_t>(100 + i);
        game.quantity = 1;
        game.status.assign(i % 3 == 0 ? GAME_RENTED : GAME_AVAILABLE);
        write(games, game.encode());
    }
    std::ofstream members(folder + "/socios.mto", std::ios::binary | std::ios::trunc);
    return movies.good() && games.good() ? 0 : 1;
}
