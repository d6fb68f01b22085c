// One line of the history read for the few fields the figures use, at nearly the speed of
// reading it: a hand-written reader of the JSON the history holds that checks the whole line's
// form (objects, arrays, strings, numbers, literals) but keeps only the entry's time, action,
// file, record numbers and, of the record as it was after the change, its code, price, renter and
// title or name. Nothing else is built: the record before the change, an import's codes and any
// member the reader does not know are only passed over.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace merlanto {

// What one line holds of those fields; a field the line lacks, or holds as another kind of value
// (a text for a number, a fraction), is missing.
struct ScannedEntry {
    std::string time;
    std::string action;
    std::string file;
    std::optional<std::int64_t> record;
    std::optional<std::int64_t> records;
    std::optional<std::int64_t> code;
    std::optional<std::int64_t> price;
    std::optional<std::int64_t> renterCode;
    std::string title;
    // A member among those fields whose value does not fit a 64-bit whole number.
    bool numberOutOfRange = false;
};

// Reads the line into `entry` (cleared first, its texts' room kept for the next line). False when
// the line is not one JSON object with nothing after it.
bool scanHistoryLine(std::string_view line, ScannedEntry& entry);

}  // namespace merlanto
