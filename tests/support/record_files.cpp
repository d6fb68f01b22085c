/*
 * Walks two byte vectors side by side and gathers the offsets that differ into ascending ranges.
 */
#include "support/record_files.h"

#include <algorithm>

namespace merlanto::test {

std::vector<std::pair<std::size_t, std::size_t>> differingRanges(
    const std::vector<std::uint8_t>& before, const std::vector<std::uint8_t>& after) {
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    const std::size_t length = std::max(before.size(), after.size());
    for (std::size_t i = 0; i < length; ++i) {
        // An offset past the shorter vector's end counts as different: 10 bytes grown to 14 give
        // [10, 14) if the first 10 match.
        const bool differs = i >= before.size() || i >= after.size() || before[i] != after[i];
        if (!differs) continue;
        if (!ranges.empty() && ranges.back().second == i) {
            ranges.back().second = i + 1;
        } else {
            ranges.emplace_back(i, i + 1);
        }
    }
    return ranges;
}

}  // namespace merlanto::test
