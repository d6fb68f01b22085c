/*
 * Gives a reader the history's bytes from a place it keeps itself: openIfPresent yields the open
 * descriptor, size its present length, and readAt a block read under the lock.
 */
#include "store/history_blocks.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <variant>

#include "store/error_numbers.h"
#include "store/file_lock.h"
#include "store/history_log.h"
#include "store/shop_files.h"

namespace merlanto {

std::optional<HistoryBlocks> HistoryBlocks::openIfPresent() {
    OpenedFile file = openShopFile(HISTORY_FILE, FileAccess::read);
    if (const int* failure = std::get_if<int>(&file)) {
        if (*failure == ENOENT) return std::nullopt;
        stopWithSystemError(*failure, "open", HISTORY_FILE);
    }
    return HistoryBlocks(std::move(std::get<FileDescriptor>(file)));
}

// Takes no lock, so the history may have grown by the time a later readAt runs.
std::int64_t HistoryBlocks::size() const {
    struct stat status {};
    if (::fstat(fd_.get(), &status) != 0) stopWithSystemError(errno, "read", HISTORY_FILE);
    return static_cast<std::int64_t>(status.st_size);
}

std::size_t HistoryBlocks::readAt(std::int64_t offset, std::span<std::uint8_t> bytes) const {
    const FileLock lock(fd_.get(), LockKind::shared, "read", HISTORY_FILE);
    // The qualifier is needed: the member readAt hides the free function of that name.
    return merlanto::readAt(fd_.get(), offset, bytes, HISTORY_FILE);
}

}  // namespace merlanto
