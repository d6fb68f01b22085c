// What the customers' catalogue shows of a movie and of a game, named once: each kind's list of
// fields (their names in the JSON answers, their labels on the pages, whether the search looks in
// them), which the record reading, the change key, the pages and the JSON all go by. A field
// added here is read, compared, searched and shown without another change.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace merlanto {

enum class ItemKind : std::uint8_t { movie, game };

// The fields of each kind, in the order a card shows them; the first is the item's title.
enum class MovieField : std::uint8_t {
    title,
    year,
    genre,
    duration,
    director,
    cast,
    rating,
    price,
    code,
};
enum class GameField : std::uint8_t { name, console, price, code };

inline constexpr std::size_t MOVIE_FIELD_COUNT = 9;
inline constexpr std::size_t GAME_FIELD_COUNT = 4;

// How a value is written: a text as it stands, a whole number in decimal (a number in JSON), a
// price as a whole number with the shop's unit on the pages.
enum class FieldType : std::uint8_t { text, number, price };

struct CatalogueField {
    std::string_view name;   // its key in the JSON answers
    std::string_view label;  // its label on the pages, in Spanish
    FieldType type = FieldType::text;
    // Whether the search words look in it.
    bool searched = false;
    // Whether a few values repeat over many items (a genre, a duration, a year), so that a shelf
    // keeps each value once.
    bool repeats = false;
};

std::span<const CatalogueField> fieldsOf(ItemKind kind);

// A movie's rating (the counter's 1 to 4) in the words a customer reads; "" for any other number.
std::string_view ratingWords(std::int64_t rating);

constexpr std::size_t fieldIndex(MovieField field) {
    return static_cast<std::size_t>(field);
}
constexpr std::size_t fieldIndex(GameField field) {
    return static_cast<std::size_t>(field);
}

}  // namespace merlanto
