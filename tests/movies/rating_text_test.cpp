// The rating text the movie cards show: the table's text for a rating of 1 to 4, and the text
// shown last for any other rating.
#include <gtest/gtest.h>

#include <limits>
#include <string_view>

#include "movies/movie_screens.h"
#include "support/program_run.h"
#include "support/scripted_terminal.h"

namespace merlanto {
namespace {

TEST(RatingText, ComesFromTheTableForOneToFour) {
    test::ScriptedTerminal terminal;
    test::FreshCounter fresh(terminal);
    const std::string_view expected[] = {
        " No recomendada menores 7 a.",
        " No recomendada menores 13 a.",
        " No recomendada menores 18 a.",
        " Todos los publicos",
    };
    for (std::int32_t rating = 1; rating <= 4; ++rating) {
        updateRatingText(fresh.counter, rating);
        EXPECT_EQ(fresh.counter.ratingText.view(), expected[rating - 1]) << "rating " << rating;
    }
}

TEST(RatingText, ARatingOutsideTheTableKeepsTheTextShownLast) {
    for (const std::int32_t rating : {0, 5, -1, std::numeric_limits<std::int32_t>::min()}) {
        test::ScriptedTerminal terminal;
        test::FreshCounter fresh(terminal);
        updateRatingText(fresh.counter, rating);
        EXPECT_TRUE(fresh.counter.ratingText.empty()) << "rating " << rating;

        updateRatingText(fresh.counter, 3);
        updateRatingText(fresh.counter, rating);
        EXPECT_EQ(fresh.counter.ratingText.view(), " No recomendada menores 18 a.")
            << "rating " << rating;
    }
}

}  // namespace
}  // namespace merlanto
