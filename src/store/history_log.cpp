/*
 * Turns changes of the record files into lines of JSON and appends them to the history. The log
 * functions build an entry from the action, the file and the details, entryLine puts the time in
 * front, and HistoryLog writes the result. Whether a history is kept is settled once, when a
 * HistoryLog is constructed; if it is not, its lines are dropped without an error.
 */
#include "store/history_log.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <string>

#include "store/error_numbers.h"
#include "store/file_descriptor.h"
#include "store/file_steps.h"
#include "store/history_actions.h"
#include "store/record_fields.h"
#include "store/records.h"
#include "store/text_files.h"

namespace merlanto {

namespace {}  // namespace

std::string historyTimeOf(std::time_t moment) {
    std::tm local{};
    localtime_r(&moment, &local);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local);
    // +0100 becomes +01:00, as ISO 8601 readers expect.
    const std::string_view stamp(text);
    if (stamp.size() < 5) return std::string(stamp);
    // The cut falls before the last two digits: a stamp of 24 characters ending in +0100 is split
    // at 22, which leaves +01 on the left and 00 on the right.
    const std::size_t minutes = stamp.size() - 2;
    return std::string(stamp.substr(0, minutes)) + ":" + std::string(stamp.substr(minutes));
}

namespace {

// The entry with the time before its other members, as one line.
std::string entryLine(const std::string& time, nlohmann::ordered_json entry) {
    // ordered_json keeps members in the order they were added, so the time leads. The indent of -1
    // adds no line breaks and breaks inside texts are escaped, so one entry is exactly one line.
    nlohmann::ordered_json line;
    line["time"] = time;
    for (auto& [key, value] : entry.items())
        line[key] = std::move(value);
    // Texts come from code page 437 and are always valid UTF-8; replace guards the file's form
    // all the same.
    return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

// Adds the time to the entry and appends it as one line.
void appendHistoryEntry(HistoryLog& history, nlohmann::ordered_json entry) {
    history.append(entryLine(history.lineTime(), std::move(entry)));
}

void appendHistoryEntry(nlohmann::ordered_json entry) {
    HistoryLog history;
    appendHistoryEntry(history, std::move(entry));
}

// Runs of codes in one import line: a line of at most some 100 KB whatever the codes.
constexpr std::size_t runsPerLine = 4096;

// The null "before" gives a new record's line the same members as a rewrite's.
template <class Record>
void logAppended(HistoryLog& history, HistoryAction action, std::string_view fileName,
                 std::int64_t number, const Record& record) {
    nlohmann::ordered_json entry;
    entry["action"] = nameOf(action);
    entry["file"] = fileName;
    entry["record"] = number;
    entry["before"] = nullptr;
    entry["after"] = fieldsJson(namedFields(record));
    appendHistoryEntry(history, std::move(entry));
}

// Only a status that has just become rented or available counts. Available to rented is a rental;
// rented to rented, with some other field altered, is a change, and so is a move to a third
// status.
HistoryAction rewriteAction(std::string_view before, std::string_view after,
                            std::string_view available, std::string_view rented) {
    if (after == rented && before != rented) return HistoryAction::rental;
    if (after == available && before != available) return HistoryAction::giveBack;
    return HistoryAction::change;
}

template <class Record>
void logRewritten(HistoryLog& history, HistoryAction action, std::string_view fileName,
                  std::int64_t number, const Record& before, const Record& after) {
    nlohmann::ordered_json entry;
    entry["action"] = nameOf(action);
    entry["file"] = fileName;
    entry["record"] = number;
    entry["before"] = fieldsJson(namedFields(before));
    entry["after"] = fieldsJson(namedFields(after));
    appendHistoryEntry(history, std::move(entry));
}

}  // namespace

// With madeNow the file is opened here, so a failure shows before the first line is due. Otherwise
// a missing history stays missing until append has a line for it.
HistoryLog::HistoryLog(WhenMissing missing) : kept_(historyIsKept()) {
    if (!kept_) return;
    if (missing == WhenMissing::madeNow) {
        file_.emplace(std::string(HISTORY_FILE));
    } else {
        file_ = LineFile::openIfPresent(std::string(HISTORY_FILE));
    }
}

// The given time goes into later lines as it stands; without one, lineTime reads the clock anew at
// each call.
void HistoryLog::dateLinesAt(std::string time) {
    time_ = std::move(time);
}

std::string HistoryLog::lineTime() const {
    return time_ ? *time_ : historyTimeOf(std::time(nullptr));
}

void HistoryLog::append(std::string_view line) {
    if (!kept_) return;
    if (!file_) file_.emplace(std::string(HISTORY_FILE));
    file_->append(line);
}

void checkHistoryOpens() {
    const HistoryLog history;
}

// The answer is false only when the history is missing and this user may not write to the folder.
// Any other lstat failure answers true, so the open is still tried and lines are not silently
// dropped.
bool historyIsKept() {
    struct stat status {};
    // A link counts as the file: whether it may be followed is the open's to say.
    if (::lstat(std::string(HISTORY_FILE).c_str(), &status) == 0 || errno != ENOENT) return true;
    // The effective rights, as the open that would create the file has them.
    return ::faccessat(AT_FDCWD, ".", W_OK, AT_EACCESS) == 0;
}

void logNewRecord(HistoryLog& history, std::string_view fileName, std::int64_t number,
                  const MovieRecord& record) {
    logAppended(history, HistoryAction::newMovie, fileName, number, record);
}

void logNewRecord(HistoryLog& history, std::string_view fileName, std::int64_t number,
                  const GameRecord& record) {
    logAppended(history, HistoryAction::newGame, fileName, number, record);
}

void logNewRecord(HistoryLog& history, std::string_view fileName, std::int64_t number,
                  const MemberRecord& record) {
    logAppended(history, HistoryAction::newMember, fileName, number, record);
}

void logRewrite(HistoryLog& history, std::string_view fileName, std::int64_t number,
                const MovieRecord& before, const MovieRecord& after) {
    logRewritten(
        history,
        rewriteAction(before.status.view(), after.status.view(), MOVIE_AVAILABLE, MOVIE_RENTED),
        fileName, number, before, after);
}

void logRewrite(HistoryLog& history, std::string_view fileName, std::int64_t number,
                const GameRecord& before, const GameRecord& after) {
    logRewritten(
        history,
        rewriteAction(before.status.view(), after.status.view(), GAME_AVAILABLE, GAME_RENTED),
        fileName, number, before, after);
}

// No status is compared for a member, so a rewrite is a plain change whatever fields differ.
void logRewrite(HistoryLog& history, std::string_view fileName, std::int64_t number,
                const MemberRecord& before, const MemberRecord& after) {
    logRewritten(history, HistoryAction::change, fileName, number, before, after);
}

void logMembersDeleted() {
    nlohmann::ordered_json entry;
    entry["action"] = nameOf(HistoryAction::deleteMembers);
    entry["file"] = MEMBERS_FILE;
    appendHistoryEntry(std::move(entry));
}

// Codes are split into lines of at most runsPerLine runs: 5000 runs give one line of 4096 and one
// of 904. The lines are gathered first and handed over in a single append.
void logImport(HistoryLog& history, std::string_view fileName, std::int64_t first,
               std::int64_t count, std::string_view source, const std::vector<CodeRun>& codes) {
    // Taken once, so that all lines of one import carry the same time even if the clock moves on
    // meanwhile.
    const std::string time = history.lineTime();
    std::string lines;
    std::int64_t record = first;
    std::size_t from = 0;
    // The body runs at least once: an import without codes still gets its line, with an empty list
    // and the full count as its records.
    do {
        const std::size_t to = std::min(codes.size(), from + runsPerLine);
        nlohmann::ordered_json named = nlohmann::ordered_json::array();
        std::int64_t records = 0;
        for (std::size_t i = from; i < to; ++i) {
            const CodeRun& run = codes[i];
            // A run of one code is written as a number and a longer one as a pair: 7 to 7 gives 7,
            // while 7 to 9 gives [7,9].
            if (run.first == run.last) {
                named.push_back(run.first);
            } else {
                named.push_back({run.first, run.last});
            }
            records += run.records();
        }
        // The last line takes the records the runs before it leave.
        if (to == codes.size()) records = first + count - record;
        nlohmann::ordered_json entry;
        entry["action"] = nameOf(HistoryAction::import);
        entry["file"] = fileName;
        entry["record"] = record;
        entry["records"] = records;
        entry["source"] = source;
        entry["codes"] = std::move(named);
        lines += entryLine(time, std::move(entry));
        // The next line starts where this one ends: from record 10, a line of 4100 records puts
        // the next at 4110.
        record += records;
        from = to;
    } while (from < codes.size());
    history.append(lines);
}

void logRepair(std::string_view fileName, std::int64_t bytes, std::string_view backup) {
    nlohmann::ordered_json entry;
    entry["action"] = nameOf(HistoryAction::repair);
    entry["file"] = fileName;
    entry["removed_bytes"] = bytes;
    entry["backup"] = backup;
    appendHistoryEntry(std::move(entry));
}

}  // namespace merlanto
