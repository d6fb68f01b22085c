// What the movie command tests share: small movie and member files written and read back, the
// remnant byte their movies carry past each text, and the command fixture over a movies file.
#pragma once

#include <cstdint>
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

}  // namespace merlanto::test
