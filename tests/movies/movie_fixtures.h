// What the movie command tests share: small movie and member files written and read back, and
// the remnant byte their movies carry past each text.
#pragma once

#include <cstdint>
#include <vector>

#include "store/records.h"

namespace merlanto::test {

// The bytes past each text's length in the movies of these tests, as records written by older
// versions carry them: a rewrite that does not keep them shows.
inline constexpr std::uint8_t kRemnant = '~';

void writeMovies(const std::vector<MovieRecord>& movies);
void writeMembers(const std::vector<MemberRecord>& members);
std::vector<std::uint8_t> moviesFileBytes();

}  // namespace merlanto::test
