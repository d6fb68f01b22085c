// Reading the shop's history back, line by line, for the history listing and for every other
// reader of what happened (who rented what, when, at which price). A reading that wants only some
// entries says which lines it may pass over, so a long history is searched at nearly the speed
// of reading it.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/code_runs.h"
#include "store/history_actions.h"

namespace merlanto {

// One line of the history as the listing uses it.
struct HistoryEntry {
    std::string time;
    // The action as the line names it, and which of the program's it is (none for a name the
    // program does not write).
    std::string actionName;
    std::optional<HistoryAction> action;
    std::string file;
    std::string record;  // the record's number, or empty for an entry about a whole file
    // The codes of the record before and after the change, and its renter's, where it has them.
    std::optional<std::int64_t> codeBefore;
    std::optional<std::int64_t> codeAfter;
    std::optional<std::int64_t> renterBefore;
    std::optional<std::int64_t> renterAfter;
    // The codes an import added, in runs (empty for every other entry).
    std::vector<CodeRun> codes;
    std::string summary;  // what the entry did, in a few words
    // The whole entry as written, for a reader that wants more of it (a price, a return date);
    // valid while the entry is handed over.
    const nlohmann::ordered_json* line = nullptr;
};

using HistoryEntryAction = std::function<void(std::int64_t line, const HistoryEntry&)>;
using HistoryProblemAction = std::function<void(std::int64_t line, const std::string& why)>;
// Answers false for a line of the history the reading does not want, judged from its text alone
// (see mentionsNumber, entryAction, entryDate); true when it may be wanted or cannot tell.
using HistoryLineTest = std::function<bool(std::string_view line)>;

// The history's lines in order: entry(line number, the entry) for each line that is a JSON
// object, problem(line number, why) for one that is not. A missing history file has no lines.
void readHistory(const HistoryEntryAction& entry, const HistoryProblemAction& problem);

// The same for the lines `mayBeWanted` lets through. A line it turns down is still read in full
// when it is not shaped as the program writes an entry (one object on one line), so a broken
// line is told whatever the test.
void readHistory(const HistoryLineTest& mayBeWanted, const HistoryEntryAction& entry,
                 const HistoryProblemAction& problem);

// A line longer than this is no entry the program wrote.
constexpr std::size_t longestHistoryLine = std::size_t{1024} * 1024;

// One line of the history as read: its number (from 1), its text without the line end (empty
// when tooLong, a line over longestHistoryLine bytes, which is not kept).
using HistoryLineAction =
    std::function<void(std::int64_t lineNumber, std::string_view line, bool tooLong)>;

// The history's lines in order, as they stand, for a reader that parses them its own way. A
// missing history file has no lines.
void forEachHistoryLine(const HistoryLineAction& action);

// Tests on a line's text. Whether the number stands in the line as a JSON number of its own (a
// code, a renter's code, a record number): true for every entry about that number, and for few
// others.
bool mentionsNumber(std::string_view line, std::int64_t number);
// The action named near the start of a line as the program writes it, or nothing (no such
// name there, or one the program does not write).
std::optional<HistoryAction> entryAction(std::string_view line);
// The date the line starts with as the program writes it ("2026-03-02"), or nothing.
std::optional<std::string_view> entryDate(std::string_view line);
// The date of an entry's time ("2026-03-02T10:15:00+01:00"), or nothing when it has none.
std::optional<std::string_view> dateOf(std::string_view time);

// The entry as one line of JSON for other programs: compact UTF-8, with the C1 control
// characters escaped as well, so the line is safe to print on a terminal.
std::string historyJsonLine(const nlohmann::ordered_json& line);

}  // namespace merlanto
