/*
 * Overwrites the shared globals one by one, so a test starts without an earlier one's leftovers.
 */
#include "support/buffer_reset.h"

#include "store/record_buffers.h"

namespace merlanto::test {

void resetRecordBuffers() {
    currentMovie = MovieRecord{};
    currentGame = GameRecord{};
    currentMember = MemberRecord{};
    ratingText = ShortString<30>{};
    chosenRenterCode = 0;
}

}  // namespace merlanto::test
