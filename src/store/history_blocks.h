// The history read as bytes from any place on, for a reader that keeps its own place in it (the
// publisher, which sends only what it has not sent before). Each read takes the history's shared
// lock for the moment of the read, as a counter's block read of a record file does, so a line a
// counter is adding under its exclusive lock is in a read whole or not at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "store/file_descriptor.h"

namespace merlanto {

class HistoryBlocks {
  public:
    // The history opened for reading only; nothing when it is not there. A history that cannot
    // be opened (another user's link, a folder in its place) is the I/O-error stop.
    static std::optional<HistoryBlocks> openIfPresent();

    // The history's length now, in bytes.
    std::int64_t size() const;
    // Up to bytes.size() bytes from `offset` on, under the shared lock; fewer only at the end.
    std::size_t readAt(std::int64_t offset, std::span<std::uint8_t> bytes) const;

  private:
    explicit HistoryBlocks(FileDescriptor fd) : fd_(std::move(fd)) {}

    FileDescriptor fd_;
};

}  // namespace merlanto
