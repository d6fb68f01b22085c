// Screen pieces only the movie commands use: the prompts of a movie's fields, the rating texts,
// the movie cards in their two forms and the not-found notice.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "base/cp437.h"
#include "console/console.h"
#include "screens/counter_session.h"
#include "store/records.h"

namespace merlanto {

// The prompts of the movie's fields, shared by the entry and the data change.
inline constexpr std::string_view TITLE_PROMPT = " Escriba el nombre de la nueva pelicula";
inline constexpr std::string_view YEAR_PROMPT = " Escriba el año de produccion"_cp;
inline constexpr std::string_view GENRE_PROMPT = " Escriba el genero: ";
inline constexpr std::string_view DURATION_PROMPT = " Escriba la duracion:";
inline constexpr std::string_view DIRECTOR_PROMPT = " Escriba el director: ";
inline constexpr std::string_view CAST_PROMPT = " Escriba los interpretes";
inline constexpr std::string_view QUANTITY_PROMPT = " Escriba la cantidad de peliculas: ";
inline constexpr std::string_view CODE_PROMPT = " Escriba el codigo: ";
inline constexpr std::string_view PRICE_PROMPT = " Escriba el precio de la pelicula";
inline constexpr std::string_view RETURN_DATE_PROMPT =
    " Escriba la fecha de retorno de la pelicula";

// Texts of the movie ratings 1 to 4, each with its leading blank.
inline constexpr std::array<std::string_view, 4> RATING_TEXTS = {
    " No recomendada menores 7 a.",
    " No recomendada menores 13 a.",
    " No recomendada menores 18 a.",
    " Todos los publicos",
};

// Sets the counter's ratingText from the table for a rating of 1 to 4; any other rating leaves
// it as it is.
void updateRatingText(CounterSession& counter, std::int32_t rating);

bool isRented(const MovieRecord& movie);

// The card the counter shows for a rental or a return: the moral rating, the status, the
// renter while rented, and an empty line. Sets the counter's ratingText from the movie's
// rating.
void writeRatingCard(CounterSession& counter, const MovieRecord& movie);

// The card of the search, the data change and the year listing: the return date instead of
// the rating, and the shorter status and renter labels.
void writeReturnDateCard(Console& console, const MovieRecord& movie);

// The nine lines every card begins with, title to price.
void writeCardHead(Console& console, const MovieRecord& movie);

// Two empty lines and " PULSE UNA TECLA PARA CONTINUAR", then one key byte.
void waitAfterCard(Console& console);

// Clears the text window, " Pelicula no encontrada" and one key byte.
void showMovieNotFound(Console& console);

}  // namespace merlanto
