// Screen pieces the movie commands share: the questions with their prompts, the small question
// panel, the work panel, the movie cards in their two forms and the not-found notice.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/cp437.h"
#include "store/records.h"
#include "store/short_string.h"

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

// The prompt on its own line, then the answer typed on the next one into the field.
void askText(std::string_view prompt, ShortString<200>& field);
void askNumber(std::string_view prompt, std::int32_t& field);

// The small panel at the top left with one number question in it (a movie code, a year, a
// member code); the answer is the whole 32-bit number typed.
std::int32_t askInSmallPanel(std::string_view prompt);

// Backdrop and the full work panel, then the text window (2,5) to (right,bottom) with a first
// line holding one blank.
void openWorkPanel(int right, int bottom);

bool isRented(const MovieRecord& movie);
bool isYes(std::uint8_t answer);

// The card the counter shows for a rental or a return: the moral rating, the status, the
// renter while rented, and an empty line. Sets ratingText from the movie's rating.
void writeRatingCard(const MovieRecord& movie);

// The card of the search, the data change and the year listing: the return date instead of
// the rating, and the shorter status and renter labels.
void writeReturnDateCard(const MovieRecord& movie);

// The nine lines every card begins with, title to price.
void writeCardHead(const MovieRecord& movie);

// Two empty lines and " PULSE UNA TECLA PARA CONTINUAR", then one key byte.
void waitAfterCard();

// Clears the text window, " Pelicula no encontrada" and one key byte.
void showMovieNotFound();

}  // namespace merlanto
