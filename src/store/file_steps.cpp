/*
 * Creates, probes and empties the record files, each function closing what it opened before it
 * returns. Openings go through RecordFile, and a missing file takes the path through openOrCreate,
 * which also serves start-up and the emptying of a file that could not be opened.
 */
#include "store/file_steps.h"

#include <cerrno>
#include <utility>
#include <variant>

namespace merlanto {

void openOrCreate(std::string_view fileName, std::size_t recordSize) {
    std::optional<RecordFile> file = RecordFile::openIfPresent(fileName, recordSize);
    if (!file) file = RecordFile::createIfAbsent(fileName, recordSize);
    // Another counter starting at the same moment created it first.
    if (!file) file = openRecordFile(fileName, recordSize);
    file->close();
}

void ensureRecordFiles() {
    openOrCreate(GAMES_FILE, GameRecord::size);
    openOrCreate(MOVIES_FILE, MovieRecord::size);
    openOrCreate(MEMBERS_FILE, MemberRecord::size);
}

bool recordLocksWork(LockWatcher* watcher) {
    bool work = true;
    for (const auto& [name, size] :
         {std::pair{GAMES_FILE, GameRecord::size}, std::pair{MOVIES_FILE, MovieRecord::size},
          std::pair{MEMBERS_FILE, MemberRecord::size}}) {
        RecordFile file = openRecordFile(name, size);
        file.watchLockWaits(watcher);
        // The probe stands left of &&, so each file is tested even after an earlier one has
        // failed; with `work` first, one false would skip the rest.
        work = file.locksWork() && work;
        file.close();
    }
    return work;
}

bool emptyRecordFile(std::string_view fileName, std::size_t recordSize, LockWatcher* watcher) {
    std::variant<RecordFile, int> opened = RecordFile::tryOpen(fileName, recordSize);
    if (RecordFile* file = std::get_if<RecordFile>(&opened)) {
        file->watchLockWaits(watcher);
        checkHistoryOpens();
        file->removeAllRecords();
        file->close();
        return true;
    }
    // Here `opened` holds an errno value. Just these three refusals answer false, with nothing
    // changed.
    switch (std::get<int>(opened)) {
        case EACCES:
        case EPERM:
        case EROFS:
            return false;
        default:
            // A missing file is created empty; any other failure to open is the stop.
            openOrCreate(fileName, recordSize);
            return true;
    }
}

}  // namespace merlanto
