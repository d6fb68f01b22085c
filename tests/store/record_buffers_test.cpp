/*
 * Exercises the record buffers and the rating text that commands share as globals: their state at
 * start, what a reset clears, and how a rating selects its text. Since the state outlives a test,
 * the fixture resets it after each one, which the check of the starting state depends on when
 * other tests ran earlier in the process.
 */
#include "store/record_buffers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "support/buffer_reset.h"

namespace merlanto {
namespace {

// Looks at the encoded bytes and not at the fields, so leftovers beyond a text's length count as
// well.
template <class Record>
bool allZero(const Record& record) {
    const typename Record::Bytes bytes = record.encode();
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t byte) { return byte == 0; });
}

// Tests in one process share the buffers; each leaves them as at start.
class RecordBuffers : public testing::Test {
  protected:
    void TearDown() override { test::resetRecordBuffers(); }
};

TEST_F(RecordBuffers, StartZeroFilled) {
    EXPECT_TRUE(allZero(currentMovie));
    EXPECT_TRUE(allZero(currentGame));
    EXPECT_TRUE(allZero(currentMember));
    EXPECT_TRUE(ratingText.empty());
    EXPECT_EQ(chosenRenterCode, 0);
}

TEST_F(RecordBuffers, ResetZeroFillsWhatCommandsLeft) {
    currentMovie.code = 4;
    currentMovie.title.raw()[150] = 'x';  // a remnant past the length
    currentGame.status.assign(GAME_RENTED);
    currentMember.dni = 1;
    updateRatingText(2);
    chosenRenterCode = 9;

    test::resetRecordBuffers();

    EXPECT_TRUE(allZero(currentMovie));
    EXPECT_TRUE(allZero(currentGame));
    EXPECT_TRUE(allZero(currentMember));
    EXPECT_TRUE(ratingText.empty());
    EXPECT_EQ(chosenRenterCode, 0);
}

TEST_F(RecordBuffers, RatingTextComesFromTheTableForOneToFour) {
    const std::string_view expected[] = {
        " No recomendada menores 7 a.",
        " No recomendada menores 13 a.",
        " No recomendada menores 18 a.",
        " Todos los publicos",
    };
    // Ratings count from 1 and the table from 0, so rating 3 is compared with entry 2.
    for (std::int32_t rating = 1; rating <= 4; ++rating) {
        updateRatingText(rating);
        EXPECT_EQ(ratingText.view(), expected[rating - 1]) << "rating " << rating;
    }
}

TEST_F(RecordBuffers, RatingOutsideTheTableKeepsTheTextShownLast) {
    // Takes both neighbours of the valid range and the lowest integer, from which subtracting 1
    // would overflow. Each is tried on an empty text and again over a text already shown.
    for (const std::int32_t rating : {0, 5, -1, std::numeric_limits<std::int32_t>::min()}) {
        test::resetRecordBuffers();
        updateRatingText(rating);
        EXPECT_TRUE(ratingText.empty()) << "rating " << rating;

        updateRatingText(3);
        updateRatingText(rating);
        EXPECT_EQ(ratingText.view(), " No recomendada menores 18 a.") << "rating " << rating;
    }
}

}  // namespace
}  // namespace merlanto
