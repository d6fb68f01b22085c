// The one in-memory buffer of each record kind, shared by all commands for the whole run: every
// record read lands in its kind's buffer and every record written comes from it. Also the
// status texts, the rating table and the rating text last shown.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "store/records.h"
#include "store/short_string.h"

namespace merlanto {

// Movies use the feminine form, games the masculine one; a rental test compares the whole text.
inline constexpr std::string_view MOVIE_AVAILABLE = "Disponible";
inline constexpr std::string_view MOVIE_RENTED = "Alquilada";
inline constexpr std::string_view GAME_AVAILABLE = "Disponible";
inline constexpr std::string_view GAME_RENTED = "Alquilado";

// Texts of the movie ratings 1 to 4, each with its leading blank.
inline constexpr std::array<std::string_view, 4> RATING_TEXTS = {
    " No recomendada menores 7 a.",
    " No recomendada menores 13 a.",
    " No recomendada menores 18 a.",
    " Todos los publicos",
};

extern MovieRecord currentMovie;
extern GameRecord currentGame;
extern MemberRecord currentMember;
// The rating text shown last; a rating outside 1..4 shows it again.
extern ShortString<30> ratingText;
// The member a movie is being rented to.
extern std::int32_t chosenRenterCode;

// Sets ratingText from the table for a rating of 1 to 4; any other rating leaves it as it is.
void updateRatingText(std::int32_t rating);

}  // namespace merlanto
