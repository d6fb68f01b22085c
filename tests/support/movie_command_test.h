// What the movie command tests share: small movie and member files written and read back, the
// remnant byte their movies carry past each text, the command fixture over a movies file, and
// the lines the counter shows of the builder's default movie (record_builders.h), which many of
// those tests see on screen.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "store/records.h"
#include "support/command_test.h"

namespace merlanto::test {

// The bytes past each text's length in the movies of these tests, as records written by older
// versions carry them: a rewrite that does not keep them shows.
inline constexpr std::uint8_t kRemnant = '~';

void writeMovies(const std::vector<MovieRecord>& movies);
void writeMembers(const std::vector<MemberRecord>& members);
std::vector<std::uint8_t> moviesFileBytes();

// The command fixture over a movies file: writeShop writes the file and keeps its bytes as they
// were before the command, for comparing with afterwards.
class MovieCommandTest : public CommandTest {
  protected:
    void writeShop(const std::vector<MovieRecord>& movies) {
        writeMovies(movies);
        before = moviesFileBytes();
    }

    std::vector<std::uint8_t> before;
};

// The builder's default movie (Titanic, code 7) with the remnant past its texts, as the movie
// commands' tests keep it in their shop: available, or rented to member 3 until 19980110.
MovieRecord availableTitanic();
MovieRecord rentedTitanic();

// The nine lines every card of the default movie begins with, title to price, in a window wide
// enough for its cast.
extern const std::vector<std::string> kDefaultCardHead;

// The last six lines of the card of the search, the data change and the year listing for a
// movie rented to member 3 until 19980110, down to the key prompt.
extern const std::vector<std::string> kRentedCardEnd;

// The 13 rows the search and the year listing show of the default movie, available, in their
// 39-column window: the card's first three rows have scrolled away, the cast wraps.
extern const std::vector<std::string> kDefaultCardInNarrowWindow;

// The lines one after the other.
std::vector<std::string> joinedLines(std::initializer_list<std::vector<std::string>> parts);

}  // namespace merlanto::test
