#include "store/file_steps.h"

namespace merlanto {

void openOrCreate(std::string_view fileName, std::size_t recordSize) {
    std::optional<RecordFile> file = RecordFile::openIfPresent(fileName, recordSize);
    if (!file) file = createRecordFile(fileName, recordSize);
    file->close();
}

void ensureRecordFiles() {
    openOrCreate(GAMES_FILE, GameRecord::size);
    openOrCreate(MOVIES_FILE, MovieRecord::size);
    openOrCreate(MEMBERS_FILE, MemberRecord::size);
}

}  // namespace merlanto
