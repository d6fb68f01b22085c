/*
 * Defines the shared buffers and picks the text for a rating.
 */
#include "store/record_buffers.h"

namespace merlanto {

MovieRecord currentMovie;
GameRecord currentGame;
MemberRecord currentMember;
ShortString<30> ratingText;
std::int32_t chosenRenterCode = 0;

void updateRatingText(std::int32_t rating) {
    // Tested before the cast: a rating of 0 would otherwise index far outside the table.
    if (rating >= 1 && rating <= static_cast<std::int32_t>(RATING_TEXTS.size())) {
        ratingText.assign(RATING_TEXTS[static_cast<std::size_t>(rating - 1)]);
    }
}

}  // namespace merlanto
