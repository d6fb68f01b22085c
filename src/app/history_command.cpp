// merlanto history: the history file printed one change a line, oldest first, optionally only
// the entries of one movie, game or member ("who had movie 7, and when") and of some days, as
// text or as JSON Lines for other programs. A line that cannot be read is told on standard error
// with its number; the others are printed all the same.
#include <optional>
#include <string>
#include <string_view>

#include "app/subcommands.h"
#include "store/file_steps.h"
#include "store/history_log.h"
#include "store/history_reading.h"

namespace merlanto {

namespace {

bool holds(const std::vector<CodeRun>& runs, std::int64_t code) {
    for (const CodeRun& run : runs) {
        if (run.holds(code)) return true;
    }
    return false;
}

// Whether the entry is about the record of `code` in `fileName`: written, changed to or from
// that code, or brought in by an import.
bool aboutRecord(const HistoryEntry& entry, std::string_view fileName, std::int64_t code) {
    if (entry.file != fileName) return false;
    if (entry.codeBefore == code || entry.codeAfter == code) return true;
    return entry.action == "import" && holds(entry.codes, code);
}

// The entries of one member: their own, the movies they took out and brought back, and the
// deletion of all members that removed them (one while the history shows them in the file).
class MemberEntries {
  public:
    explicit MemberEntries(std::int32_t code) : code_(code) {}

    bool wanted(const HistoryEntry& entry) {
        if (entry.action == "delete_members") {
            const bool removed = present_;
            present_ = false;
            return removed;
        }
        if (aboutRecord(entry, MEMBERS_FILE, code_)) {
            // A change of the member's code away from this one leaves no member with it.
            present_ = entry.codeAfter == code_ || entry.action == "import";
            return true;
        }
        const bool rental = entry.file == MOVIES_FILE &&
                            ((entry.action == "rental" && entry.renterAfter == code_) ||
                             (entry.action == "return" && entry.renterBefore == code_));
        // A movie is only ever rented to a member the counter found.
        if (rental) present_ = true;
        return rental;
    }

  private:
    std::int32_t code_;
    bool present_ = false;
};

// The code every entry shown must mention, if any.
std::optional<std::int32_t> wantedCode(const HistoryRequest& request) {
    if (request.movie) return request.movie;
    if (request.game) return request.game;
    return request.member;
}

bool inDays(std::string_view date, const HistoryRequest& request) {
    if (!request.since.empty() && date < request.since) return false;
    if (!request.until.empty() && date > request.until) return false;
    return true;
}

// Whether a line may hold a wanted entry, from its text alone: it must mention the code (an
// import's codes and a deletion of members may stand in runs or not at all), and, unless a
// member's presence is being followed through all of the history, be of the days asked for.
bool mayBeWanted(std::string_view line, const HistoryRequest& request) {
    const bool days = !request.since.empty() || !request.until.empty();
    if (days && !request.member) {
        const std::optional<std::string_view> date = entryDate(line);
        if (date && !inDays(*date, request)) return false;
    }
    const std::optional<std::int32_t> code = wantedCode(request);
    if (!code || mentionsNumber(line, *code)) return true;
    const std::optional<std::string_view> action = entryAction(line);
    return !action || *action == "import" || (request.member && *action == "delete_members");
}

}  // namespace

int runHistory(const HistoryRequest& request, CommandOutput& out) {
    int problems = 0;
    std::optional<MemberEntries> member;
    if (request.member) member.emplace(*request.member);
    const bool days = !request.since.empty() || !request.until.empty();
    readHistory(
        [&](std::string_view line) { return mayBeWanted(line, request); },
        [&](std::int64_t, const HistoryEntry& entry) {
            bool wanted = true;
            if (request.movie) wanted = aboutRecord(entry, MOVIES_FILE, *request.movie);
            if (request.game) wanted = aboutRecord(entry, GAMES_FILE, *request.game);
            if (member) wanted = member->wanted(entry);
            // An entry without a date of its own belongs to no day.
            if (days) {
                const std::optional<std::string_view> date = dateOf(entry.time);
                wanted = wanted && date && inDays(*date, request);
            }
            if (!wanted) return;
            if (request.asJson) {
                out.safeText(historyJsonLine(*entry.line) + "\n");
                return;
            }
            std::string text = entry.time + "  " + entry.action + "  " + entry.file;
            if (!entry.record.empty()) text += " record " + entry.record;
            // The history is a file anyone may have edited: the line is made printable.
            out.line(text + "  " + entry.summary);
        },
        [&](std::int64_t line, const std::string& why) {
            out.problem(std::string(HISTORY_FILE) + ":" + std::to_string(line) + ": " + why);
            ++problems;
        });
    return problems == 0 ? 0 : 1;
}

}  // namespace merlanto
