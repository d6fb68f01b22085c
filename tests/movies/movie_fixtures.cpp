/*
 * Replaces the movies or members file with the given records, an empty list leaving no movies, and
 * reads the movies file back as raw bytes for exact comparison.
 */
#include "movie_fixtures.h"

#include <string>

#include "store/file_steps.h"
#include "support/record_files.h"
#include "support/test_folder.h"

namespace merlanto::test {

void writeMovies(const std::vector<MovieRecord>& movies) {
    writeRecords<MovieRecord>(std::string(MOVIES_FILE), movies);
}

void writeMembers(const std::vector<MemberRecord>& members) {
    writeRecords<MemberRecord>(std::string(MEMBERS_FILE), members);
}

std::vector<std::uint8_t> moviesFileBytes() {
    return readFileBytes(std::string(MOVIES_FILE));
}

}  // namespace merlanto::test
