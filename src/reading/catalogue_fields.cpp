/*
 * Holds the constant tables behind the catalogue's field list and the wording of a movie's rating.
 * fieldsOf hands out a view of one of two static tables, so the span stays valid for the whole
 * run; ratingWords turns a stored number into its phrase.
 */
#include "reading/catalogue_fields.h"

#include <array>

namespace merlanto {

namespace {

constexpr std::array<CatalogueField, MOVIE_FIELD_COUNT> movieFields = {{
    {"title", "Título", FieldType::text, true, false},
    {"year", "Año", FieldType::number, true, true},
    {"genre", "Género", FieldType::text, true, true},
    {"duration", "Duración", FieldType::text, false, true},
    {"director", "Director", FieldType::text, true, false},
    {"cast", "Intérpretes", FieldType::text, true, false},
    {"rating", "Edad recomendada", FieldType::text, false, true},
    {"price", "Precio", FieldType::price, false, true},
    {"code", "Código", FieldType::number, false, false},
}};

constexpr std::array<CatalogueField, GAME_FIELD_COUNT> gameFields = {{
    {"name", "Nombre", FieldType::text, true, false},
    {"console", "Consola", FieldType::text, true, true},
    {"price", "Precio", FieldType::price, false, true},
    {"code", "Código", FieldType::number, false, false},
}};

// Ties each count to the enum's last entry. The order of the rows is not checked here, yet it must
// follow the enum, since the tables are indexed by fieldIndex.
static_assert(fieldIndex(MovieField::code) + 1 == MOVIE_FIELD_COUNT);
static_assert(fieldIndex(GameField::code) + 1 == GAME_FIELD_COUNT);

// The counter's ratings, in the words a customer reads.
constexpr std::array<std::string_view, 4> ratings = {
    "No recomendada para menores de 7 años",
    "No recomendada para menores de 13 años",
    "No recomendada para menores de 18 años",
    "Apta para todos los públicos",
};

}  // namespace

std::string_view ratingWords(std::int64_t rating) {
    // Ratings count from 1 and the table from 0: 1 gives the first phrase, 4 the last, while 0 or
    // 5 gives an empty view.
    if (rating < 1 || rating > static_cast<std::int64_t>(ratings.size())) return {};
    return ratings[static_cast<std::size_t>(rating - 1)];
}

std::span<const CatalogueField> fieldsOf(ItemKind kind) {
    if (kind == ItemKind::movie) return movieFields;
    return gameFields;
}

}  // namespace merlanto
