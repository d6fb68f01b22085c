// Reading the shop's history back, line by line, for the history listing.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace merlanto {

// One line of the history as the listing uses it.
struct HistoryEntry {
    std::string time;
    std::string action;  // "new", "rental", "return", "change", "delete_members", "import", ...
    std::string file;
    std::string record;  // the record's number, or empty for an entry about a whole file
    // The codes of the record before and after the change, and its renter's, where it has them.
    std::optional<std::int64_t> codeBefore;
    std::optional<std::int64_t> codeAfter;
    std::optional<std::int64_t> renterBefore;
    std::optional<std::int64_t> renterAfter;
    std::string summary;  // what the entry did, in a few words
};

// The history's lines in order: entry(line number, the entry) for each line that is a JSON
// object, problem(line number, why) for one that is not. A missing history file has no lines.
void readHistory(const std::function<void(std::int64_t, const HistoryEntry&)>& entry,
                 const std::function<void(std::int64_t, const std::string&)>& problem);

}  // namespace merlanto
