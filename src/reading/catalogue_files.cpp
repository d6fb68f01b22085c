// The catalogue's shelves read from the record files, as the counter left them.
#include <array>
#include <functional>
#include <string_view>

#include "base/cp437.h"
#include "reading/catalogue.h"
#include "reading/shop_records.h"
#include "store/file_steps.h"
#include "store/records.h"

namespace merlanto {

namespace {

// The counter's rating words, for customers.
constexpr std::array<std::string_view, 4> ratingWords = {
    "No recomendada menores 7 a.",
    "No recomendada menores 13 a.",
    "No recomendada menores 18 a.",
    "Todos los publicos",
};

// Tells records apart by what the catalogue shows of them, their availability aside: two
// records with the same key show the same.
class ShownKey {
  public:
    ShownKey& add(std::string_view text) { return mix(std::hash<std::string_view>{}(text)); }
    ShownKey& add(std::int64_t number) { return mix(static_cast<std::uint64_t>(number)); }
    std::uint64_t value() const { return value_; }

  private:
    ShownKey& mix(std::uint64_t part) {
        value_ = (value_ ^ part) * 0x100000001B3ull + 0x9E3779B97F4A7C15ull;
        return *this;
    }
    std::uint64_t value_ = 0xCBF29CE484222325ull;
};

std::uint64_t keyOf(const MovieRecord& movie) {
    return ShownKey()
        .add(movie.title.view())
        .add(movie.genre.view())
        .add(movie.duration.view())
        .add(movie.director.view())
        .add(movie.cast.view())
        .add(movie.rating)
        .add(movie.year)
        .add(movie.price)
        .value();
}

std::uint64_t keyOf(const GameRecord& game) {
    return ShownKey().add(game.name.view()).add(game.console.view()).add(game.price).value();
}

CatalogueMovie shownMovie(const MovieRecord& record) {
    CatalogueMovie movie;
    movie.title = shownText(record.title);
    movie.genre = shownText(record.genre);
    movie.duration = shownText(record.duration);
    movie.director = shownText(record.director);
    movie.cast = shownText(record.cast);
    if (record.rating >= 1 && record.rating <= 4) {
        movie.rating = ratingWords[static_cast<std::size_t>(record.rating - 1)];
    }
    movie.year = record.year;
    movie.price = record.price;
    return movie;
}

CatalogueGame shownGame(const GameRecord& record) {
    return {shownText(record.name), shownText(record.console), record.price};
}

// Only the exact status word means rented, as at the counter.
bool isAvailable(const MovieRecord& movie) {
    return !(movie.status == MOVIE_RENTED);
}
bool isAvailable(const GameRecord& game) {
    return !(game.status == GAME_RENTED);
}

template <class Record, class Item, class Shown>
Shelf<Item> readShelf(std::string_view fileName, const Shelf<Item>* before, Shown&& shown) {
    std::vector<std::uint64_t> keys;
    std::vector<bool> available;
    if (before != nullptr) {
        // A first quick pass: if every record shows as before, only availability changed.
        readShopRecords<Record>(fileName, [&](const Record& record, std::int64_t) {
            keys.push_back(keyOf(record));
            available.push_back(isAvailable(record));
        });
        if (before->showsRecords(keys)) return before->withAvailability(available);
        keys.clear();
    }
    std::vector<OnShelf<Item>> items;
    readShopRecords<Record>(fileName, [&](const Record& record, std::int64_t) {
        keys.push_back(keyOf(record));
        items.push_back({shown(record), isAvailable(record)});
    });
    return Shelf<Item>(std::move(items), std::move(keys));
}

}  // namespace

MovieShelf readMovieShelf(const MovieShelf* before) {
    return readShelf<MovieRecord>(MOVIES_FILE, before, shownMovie);
}

GameShelf readGameShelf(const GameShelf* before) {
    return readShelf<GameRecord>(GAMES_FILE, before, shownGame);
}

}  // namespace merlanto
