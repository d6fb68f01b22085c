// The shop's history: one line of JSON in "merlanto.log" for every change to the record files
// (its actions: history_actions.h), written after the change is on the disk. The record files stay
// what counts; nothing is ever read back from the history into them.
//
//   {"time":"2026-03-02T10:15:00+01:00","action":"rental","file":"nuevas.mto","record":0,
//    "before":{"code":7,...,"status":"Disponible",...},"after":{...,"status":"Alquilada",...}}
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/code_runs.h"
#include "store/records.h"
#include "store/text_files.h"

namespace merlanto {

inline constexpr std::string_view HISTORY_FILE = "merlanto.log";

// A moment as the history writes it: the counter's local time with its offset from UTC,
// "2026-03-02T10:15:00+01:00".
std::string historyTimeOf(std::time_t moment);

// Whether the history can be kept here: its file is there, or the folder lets this user make it.
// A shop whose folder is read-only to the user while its record files are writable works on
// without a history (the counter says so at start); every other failure to write a line is a
// file failure like any other.
bool historyIsKept();

// The history opened for the lines of one change, before the change is made, and written through
// that same descriptor afterwards, so that what was checked is what is written: a history that
// cannot be opened (another user's link, a folder, a file with another name as well in its
// place) stops the program with the record files untouched. A history not there yet is made with
// its first line, or at once when asked (an import, which must not find after its batch that the
// history cannot be made). Where the history is not kept (historyIsKept), nothing is opened and
// nothing written.
class HistoryLog {
  public:
    enum class WhenMissing { madeWithFirstLine, madeNow };
    explicit HistoryLog(WhenMissing missing = WhenMissing::madeWithFirstLine);

    // Adds one line (its line end included, or several lines in one go), flushed; see
    // LineFile::append.
    void append(std::string_view line);

    // The lines that follow are dated `time` (as historyTimeOf writes it) instead of the moment
    // they are written: a demonstration shop's history, made up in one go.
    void dateLinesAt(std::string time);
    // The time the next line is dated.
    std::string lineTime() const;

  private:
    std::optional<std::string> time_;
    bool kept_ = false;
    std::optional<LineFile> file_;
};

// A new record appended at the counter (newMovie, newGame, newMember).
void logNewRecord(HistoryLog& history, std::string_view fileName, std::int64_t number,
                  const MovieRecord& record);
void logNewRecord(HistoryLog& history, std::string_view fileName, std::int64_t number,
                  const GameRecord& record);
void logNewRecord(HistoryLog& history, std::string_view fileName, std::int64_t number,
                  const MemberRecord& record);

// A record rewritten in place: a rental or a return (giveBack) when its status changed that
// way, otherwise a change.
void logRewrite(HistoryLog& history, std::string_view fileName, std::int64_t number,
                const MovieRecord& before, const MovieRecord& after);
void logRewrite(HistoryLog& history, std::string_view fileName, std::int64_t number,
                const GameRecord& before, const GameRecord& after);
void logRewrite(HistoryLog& history, std::string_view fileName, std::int64_t number,
                const MemberRecord& before, const MemberRecord& after);

// The entries below open the history themselves, once their change is made. Before the change,
// checkHistoryOpens() opens it and closes it again, so that a history that cannot be opened
// stops the program with the record file untouched.
void checkHistoryOpens();

// deleteMembers, once the members file has been emptied.
void logMembersDeleted();

// import: records first .. first + count - 1 appended from a CSV file, with the codes they
// hold (runs in file order). A large import with scattered codes takes several lines, each of
// the records whose codes fit in it, all written in one go.
void logImport(HistoryLog& history, std::string_view fileName, std::int64_t first,
               std::int64_t count, std::string_view source, const std::vector<CodeRun>& codes);

// repair: a torn fragment of `bytes` bytes removed, the file kept before as `backup`.
void logRepair(std::string_view fileName, std::int64_t bytes, std::string_view backup);

}  // namespace merlanto
