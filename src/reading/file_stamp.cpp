#include "reading/file_stamp.h"

#include <sys/stat.h>

#include <string>

namespace merlanto {

namespace {

// Far more than one step of the coarse clock the file times come from (one to ten
// milliseconds), so that also a disk whose clock differs a little from ours settles.
constexpr std::chrono::milliseconds timeStepMargin{100};

std::chrono::nanoseconds sinceEpoch(const timespec& time) {
    return std::chrono::seconds{time.tv_sec} + std::chrono::nanoseconds{time.tv_nsec};
}

}  // namespace

FileStamp stampOf(std::string_view fileName) {
    struct stat status {};
    if (::stat(std::string(fileName).c_str(), &status) != 0) return {};
    FileStamp stamp;
    stamp.present = true;
    stamp.device = status.st_dev;
    stamp.inode = status.st_ino;
    stamp.size = status.st_size;
    stamp.modified = sinceEpoch(status.st_mtim);
    stamp.changed = sinceEpoch(status.st_ctim);
    return stamp;
}

bool isSettled(const FileStamp& stamp, std::chrono::system_clock::time_point takenAt) {
    if (!stamp.present) return true;
    const std::chrono::nanoseconds latest = std::max(stamp.modified, stamp.changed);
    return takenAt.time_since_epoch() > latest + timeStepMargin;
}

}  // namespace merlanto
