// merlanto history: the history file printed one change a line, oldest first, optionally only
// the entries of one movie, game or member ("who had movie 7, and when") and of some days, as
// text or as JSON Lines for other programs. A line that cannot be read is told on standard error
// with its number; the others are printed all the same.
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "app/subcommand.h"
#include "base/translation.h"
#include "store/file_steps.h"
#include "store/history_log.h"
#include "store/history_reading.h"

namespace merlanto {

namespace {

enum class HistoryFormat { text, json };
constexpr std::array<Named<HistoryFormat>, 2> historyFormats = {
    {{HistoryFormat::text, "text"}, {HistoryFormat::json, "json"}}};

struct HistoryRequest {
    // At most one of the three.
    std::optional<std::int32_t> movie;
    std::optional<std::int32_t> game;
    std::optional<std::int32_t> member;
    std::optional<std::string> since;  // YYYY-MM-DD, both days included
    std::optional<std::string> until;
    HistoryFormat format = HistoryFormat::text;
};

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
    return entry.action == HistoryAction::import && holds(entry.codes, code);
}

// The entries of one member: their own, the movies they took out and brought back, and the
// deletion of all members that removed them (one while the history shows them in the file).
class MemberEntries {
  public:
    explicit MemberEntries(std::int32_t code) : code_(code) {}

    bool wanted(const HistoryEntry& entry) {
        if (entry.action == HistoryAction::deleteMembers) {
            const bool removed = present_;
            present_ = false;
            return removed;
        }
        if (aboutRecord(entry, MEMBERS_FILE, code_)) {
            // A change of the member's code away from this one leaves no member with it.
            present_ = entry.codeAfter == code_ || entry.action == HistoryAction::import;
            return true;
        }
        const bool rental =
            entry.file == MOVIES_FILE &&
            ((entry.action == HistoryAction::rental && entry.renterAfter == code_) ||
             (entry.action == HistoryAction::giveBack && entry.renterBefore == code_));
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
    if (request.since && date < *request.since) return false;
    if (request.until && date > *request.until) return false;
    return true;
}

// Whether a line may hold a wanted entry, from its text alone: it must mention the code (an
// import's codes and a deletion of members may stand in runs or not at all), and, unless a
// member's presence is being followed through all of the history, be of the days asked for.
bool mayBeWanted(std::string_view line, const HistoryRequest& request) {
    const bool days = request.since || request.until;
    if (days && !request.member) {
        const std::optional<std::string_view> date = entryDate(line);
        if (date && !inDays(*date, request)) return false;
    }
    const std::optional<std::int32_t> code = wantedCode(request);
    if (!code || mentionsNumber(line, *code)) return true;
    // A line whose action cannot be told is read whole.
    const std::optional<HistoryAction> action = entryAction(line);
    return !action || *action == HistoryAction::import ||
           (request.member && *action == HistoryAction::deleteMembers);
}

int runHistory(const HistoryRequest& request, CommandOutput& out) {
    int problems = 0;
    std::optional<MemberEntries> member;
    if (request.member) member.emplace(*request.member);
    const bool days = request.since || request.until;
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
            if (request.format == HistoryFormat::json) {
                out.safeText(historyJsonLine(*entry.line) + "\n");
                return;
            }
            std::string text = entry.time + "  " + entry.actionName + "  " + entry.file;
            if (!entry.record.empty()) text += filled(tr(" record {1}"), {entry.record});
            // The history is a file anyone may have edited: the line is made printable.
            out.line(text + "  " + entry.summary);
        },
        [&](std::int64_t line, const std::string& why) {
            out.problem(std::string(HISTORY_FILE) + ":" + std::to_string(line) + ": " + why);
            ++problems;
        });
    return problems == 0 ? 0 : 1;
}

SubcommandRun defineHistory(CommandOptions& options) {
    const OptionValue movie =
        options.value("--movie", "CODE", toTranslate("only this movie's entries"));
    const OptionValue game =
        options.value("--game", "CODE", toTranslate("only this game's entries"));
    const OptionValue member = options.value(
        "--member", "CODE",
        toTranslate("only this member's entries, the movies they rented and returned, and the "
                    "deletion that removed them"));
    const OptionValue since = options.value("--since", "YYYY-MM-DD",
                                            toTranslate("only the entries of this day and later"));
    const OptionValue until = options.value(
        "--until", "YYYY-MM-DD", toTranslate("only the entries of this day and earlier"));
    const ChoiceValue<HistoryFormat> format = options.choice<HistoryFormat>(
        "--format", "FORMAT",
        toTranslate("text (the default) or json: one JSON object a line, as the history holds it"),
        historyFormats, toTranslate("formats"));
    return [=](CommandOutput& out) {
        constexpr long long min32 = std::numeric_limits<std::int32_t>::min();
        constexpr long long max32 = std::numeric_limits<std::int32_t>::max();
        HistoryRequest request;
        if (const std::optional<std::string> code = movie.get()) {
            request.movie = decimalValue(*code, "--movie", min32, max32);
        }
        if (const std::optional<std::string> code = game.get()) {
            request.game = decimalValue(*code, "--game", std::numeric_limits<std::int16_t>::min(),
                                        std::numeric_limits<std::int16_t>::max());
        }
        if (const std::optional<std::string> code = member.get()) {
            request.member = decimalValue(*code, "--member", min32, max32);
        }
        if (int{request.movie.has_value()} + int{request.game.has_value()} +
                int{request.member.has_value()} >
            1) {
            throw UsageError{tr("give one of --movie, --game and --member, not more")};
        }
        if (const std::optional<std::string> day = since.get()) {
            request.since = dateValue(*day, "--since");
        }
        if (const std::optional<std::string> day = until.get()) {
            request.until = dateValue(*day, "--until");
        }
        request.format = format.get().value_or(HistoryFormat::text);
        return runHistory(request, out);
    };
}

}  // namespace

extern const Subcommand historySubcommand;
constexpr Subcommand historySubcommand{
    "history", toTranslate("print the history of the changes"),
    toTranslate("  merlanto history --movie 7       who had movie 7, and when"),
    toTranslate(
        "  merlanto history --movie 7           who had movie 7, and when\n"
        "  merlanto history --member 15 --since 2026-03-01\n"
        "  merlanto history --format json       one JSON object a line, for other programs"),
    defineHistory};

}  // namespace merlanto
