// What tells that a record file changed without reading it: its identity, length and times. A
// counter's rental rewrites a record in place, so the length alone would not do; the times
// carry nanoseconds, and a stamp taken in the same instant as a write is not trusted (see
// isSettled).
#pragma once

#include <chrono>
#include <cstdint>
#include <string_view>

namespace merlanto {

struct FileStamp {
    bool present = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::chrono::nanoseconds modified{0};  // since the epoch
    std::chrono::nanoseconds changed{0};   // the status change time, which a rename sets too

    bool operator==(const FileStamp&) const = default;
};

// The file as it stands now; a missing file has a stamp of its own (not present).
FileStamp stampOf(std::string_view fileName);

// The system's file times move in coarse steps: a file written again within one step of a stamp
// keeps the stamp's times. A stamp taken (at `takenAt`) well after the file's last change is
// settled: any later write shows in the times. An unsettled one must be read again once the
// step has passed, even if the stamp is the same.
bool isSettled(const FileStamp& stamp, std::chrono::system_clock::time_point takenAt);

}  // namespace merlanto
