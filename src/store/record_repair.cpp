/*
 * Clears a record file's end under one exclusive lock: the tail is measured, the whole file
 * copied, the import undone, and last the fragment cut. That order matters, since the copy must
 * hold the bytes the later steps remove.
 */
#include "store/record_repair.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <vector>

#include "store/error_numbers.h"
#include "store/file_lock.h"
#include "store/history_log.h"
#include "store/import_journal.h"
#include "store/text_files.h"

namespace merlanto {

namespace {

void copyOpenFile(int fd, const std::string& fileName, const std::string& copyName) {
    OutputFile copy(copyName);
    std::vector<std::uint8_t> block(std::size_t{256} * 1024);
    std::int64_t offset = 0;
    for (;;) {
        const std::size_t count = readAt(fd, offset, block, fileName);
        if (count == 0) break;
        copy.write(std::string_view(reinterpret_cast<const char*>(block.data()), count));
        // Moves on by the bytes actually read, so a short block leaves no gap.
        offset += static_cast<std::int64_t>(count);
    }
    copy.commit();
}

}  // namespace

RepairedEnd repairFileEnd(RecordFile& file, const std::string& copyName) {
    file.checkOpen("write");
    file.bufferLength_ = 0;
    const int fd = file.fd_.get();
    const FileLock lock(fd, LockKind::exclusive, "write", file.fileName_);
    const RecordFile::Tail tail = file.tailAsItIs();
    RepairedEnd repaired;
    // The note is asked for too: an import that had added nothing yet measures 0 bytes, but its
    // note still needs undoing.
    if (tail.unfinishedImportBytes == 0 && tail.fragmentBytes == 0 &&
        !unfinishedImport(fd, file.fileName_)) {
        return repaired;
    }
    checkHistoryOpens();
    copyOpenFile(fd, file.fileName_, copyName);
    undoUnfinishedImport(fd, file.fileName_, lock.held());
    repaired.unfinishedImportBytes = tail.unfinishedImportBytes;
    // Measured again, because the undo can bring back a torn write. With 100-byte records, an
    // import begun at 1000 over a 1050-byte file is undone to 1050, leaving 50 to cut.
    const std::int64_t length = file.currentLength("write");
    const auto size = static_cast<std::int64_t>(file.recordSize_);
    repaired.fragmentBytes = length % size;
    if (repaired.fragmentBytes > 0) {
        if (::ftruncate(fd, static_cast<off_t>(length - repaired.fragmentBytes)) != 0) {
            stopWithSystemError(errno, "write", file.fileName_);
        }
        if (const int failure = file.flushToDisk(); failure != 0) {
            stopWithSystemError(failure, "write", file.fileName_);
        }
    }
    return repaired;
}

RepairedEnd repairRecordFile(std::string_view fileName, std::size_t recordSize,
                             const std::string& copyName) {
    // A missing file stops here, before any copy is made.
    RecordFile file = RecordFile::open(fileName, recordSize);
    const RepairedEnd repaired = repairFileEnd(file, copyName);
    file.close();
    return repaired;
}

}  // namespace merlanto
