// The distinct texts of a shelf segment (its words, the values of a field that repeats), each
// given a number in the order it first came: a segment meets a million words as it is built, and
// the same few thousand again and again, so they are kept in one block of text with one open
// table of numbers over them rather than as a string each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace merlanto {

class WordTable {
  public:
    WordTable();

    // The number of `text`, given it now when it is new (0, 1, 2, ... in the order they come).
    std::uint32_t numberOf(std::string_view text);
    std::size_t size() const { return hashes_.size(); }
    std::string_view text(std::uint32_t number) const {
        return std::string_view(texts_).substr(starts_[number],
                                               starts_[number + 1] - starts_[number]);
    }

    // A quick hash of a short text.
    static std::uint64_t hashOf(std::string_view text);

  private:
    void grow();

    std::string texts_;
    std::vector<std::uint32_t> starts_;  // one more than the texts
    std::vector<std::uint64_t> hashes_;  // by number
    std::vector<std::uint64_t> slots_;   // a number + 1 and half the hash, or 0 for a free slot
};

}  // namespace merlanto
