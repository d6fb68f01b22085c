#include "reading/history_events.h"

#include <array>
#include <charconv>
#include <limits>

#include "base/translation.h"
#include "reading/history_line_scan.h"
#include "store/file_steps.h"
#include "store/history_reading.h"

namespace merlanto {

namespace {

// Whether entries of the action count for the figures: new records, rentals, returns, imports.
bool counts(HistoryAction action) {
    switch (action) {
        case HistoryAction::newMovie:
        case HistoryAction::newGame:
        case HistoryAction::newMember:
        case HistoryAction::rental:
        case HistoryAction::giveBack:
        case HistoryAction::import:
            return true;
        case HistoryAction::change:
        case HistoryAction::deleteMembers:
        case HistoryAction::repair:
            return false;
    }
    return false;
}

// The counter writes the time first and the action second; a line whose action can be seen
// there to be one that does not count is passed over without reading the rest of it, which is
// most of the cost (a change carries the record twice). Any other line is read whole.
bool plainlyNotCounted(std::string_view line) {
    const std::optional<HistoryAction> action = entryAction(line);
    return action && !counts(*action);
}

// The caller must make sure that from + count lies inside the text. The number has to use up all
// count characters: "1T" ends after one, which gives -1, and the callers refuse any negative
// value.
int digitsAt(std::string_view text, std::size_t from, std::size_t count) {
    int value = 0;
    const char* first = text.data() + from;
    const auto [end, failure] = std::from_chars(first, first + count, value);
    if (failure != std::errc() || end != first + count) return -1;
    return value;
}

// The most records one import line may name: more than any shop's file holds, and few enough that
// a sum over every line of a history stays far within 64 bits.
constexpr std::int64_t largestImport = std::numeric_limits<std::int32_t>::max();

// The range a number of the record can hold in that file (a movie's and a member's numbers are
// 32 bits, a game's 16), or none for a file the figures do not know.
struct FieldRange {
    std::int64_t least = 0;
    std::int64_t most = 0;
};

std::optional<FieldRange> rangeOfRecordNumbers(std::string_view file) {
    if (file == MOVIES_FILE || file == MEMBERS_FILE) {
        return FieldRange{std::numeric_limits<std::int32_t>::min(),
                          std::numeric_limits<std::int32_t>::max()};
    }
    if (file == GAMES_FILE) {
        return FieldRange{std::numeric_limits<std::int16_t>::min(),
                          std::numeric_limits<std::int16_t>::max()};
    }
    return std::nullopt;
}

// Why the entry's numbers cannot be those of the program's records, or empty: a code, price or
// renter the record could not hold, a record number before the first, a count no file holds.
std::string rangeProblem(const ScannedEntry& entry) {
    const auto outside = [](const char* name, std::int64_t value) {
        return filled(tr("not a history entry: its {1} {2} is out of range"),
                      {name, std::to_string(value)});
    };
    if (entry.numberOutOfRange) return tr("not a history entry: a number in it is out of range");
    if (entry.record && *entry.record < 0) return outside("record", *entry.record);
    if (entry.records && (*entry.records < 0 || *entry.records > largestImport)) {
        return outside("records", *entry.records);
    }
    const std::optional<FieldRange> range = rangeOfRecordNumbers(entry.file);
    if (!range) return {};
    for (const auto& [name, value] :
         {std::pair{"code", entry.code}, std::pair{"price", entry.price},
          std::pair{"renterCode", entry.renterCode}}) {
        if (value && (*value < range->least || *value > range->most)) return outside(name, *value);
    }
    return {};
}

// The lines of one reading turned into events; the room of the texts is kept from line to line.
class EventReader {
  public:
    EventReader(const std::function<void(const HistoryEvent&)>& event,
                const std::function<void(std::int64_t, const std::string&)>& problem)
        : event_(event), problem_(problem) {}

    void line(std::int64_t number, std::string_view line, bool tooLong) {
        if (tooLong) {
            problem_(number,
                     filled(tr("longer than {1} bytes"), {std::to_string(longestHistoryLine)}));
            return;
        }
        if (line.empty() || plainlyNotCounted(line)) return;
        if (!scanHistoryLine(line, scanned_)) {
            problem_(number, tr("not a history entry (a JSON object)"));
            return;
        }
        const std::optional<HistoryAction> action = historyActionNamed(scanned_.action);
        if (!action || !counts(*action)) return;
        if (const std::string why = rangeProblem(scanned_); !why.empty()) {
            problem_(number, why);
            return;
        }
        read_.line = number;
        read_.action = *action;
        read_.file.swap(scanned_.file);
        read_.time.swap(scanned_.time);
        read_.title.swap(scanned_.title);
        read_.moment = historyMoment(read_.time);
        read_.day.assign(read_.moment ? std::string_view(read_.time).substr(0, 10)
                                      : std::string_view());
        read_.record = scanned_.record;
        read_.records = scanned_.records.value_or(0);
        read_.code = scanned_.code;
        read_.price = scanned_.price;
        read_.renterCode = scanned_.renterCode;
        event_(read_);
    }

  private:
    const std::function<void(const HistoryEvent&)>& event_;
    const std::function<void(std::int64_t, const std::string&)>& problem_;
    ScannedEntry scanned_;
    HistoryEvent read_;
};

}  // namespace

// The length test comes first because the fixed positions read below rely on it. As an example,
// "2026-03-02T10:15:00+01:00" has 25 characters and gives 09:15:00 UTC.
std::optional<std::chrono::sys_seconds> historyMoment(std::string_view time) {
    // YYYY-MM-DDTHH:MM:SS, then Z or +HH:MM / -HH:MM
    if (time.size() != 20 && time.size() != 25) return std::nullopt;
    constexpr std::array<std::pair<std::size_t, char>, 5> marks = {
        {{4, '-'}, {7, '-'}, {10, 'T'}, {13, ':'}, {16, ':'}}};
    for (const auto& [at, mark] : marks) {
        if (time[at] != mark) return std::nullopt;
    }
    const int year = digitsAt(time, 0, 4);
    const int month = digitsAt(time, 5, 2);
    const int day = digitsAt(time, 8, 2);
    const int hour = digitsAt(time, 11, 2);
    const int minute = digitsAt(time, 14, 2);
    const int second = digitsAt(time, 17, 2);
    // Negative values must go before the casts to unsigned below. Second 60 is let through for
    // leap seconds; the addition carries it over, so 23:59:60Z becomes midnight of the next day.
    if (year < 0 || month < 0 || day < 0 || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 60) {
        return std::nullopt;
    }
    const std::chrono::year_month_day date{std::chrono::year{year},
                                           std::chrono::month{static_cast<unsigned>(month)},
                                           std::chrono::day{static_cast<unsigned>(day)}};
    // Refuses month 13 or 2026-02-29, whose digits are fine but which are no dates.
    if (!date.ok()) return std::nullopt;
    std::chrono::seconds offset{0};
    if (time.size() == 20) {
        if (time[19] != 'Z') return std::nullopt;
    } else {
        const char sign = time[19];
        const int offsetHours = digitsAt(time, 20, 2);
        const int offsetMinutes = digitsAt(time, 23, 2);
        if ((sign != '+' && sign != '-') || time[22] != ':' || offsetHours < 0 ||
            offsetHours > 23 || offsetMinutes < 0 || offsetMinutes > 59) {
            return std::nullopt;
        }
        offset = std::chrono::hours{offsetHours} + std::chrono::minutes{offsetMinutes};
        if (sign == '-') offset = -offset;
    }
    const std::chrono::sys_seconds local = std::chrono::sys_days{date} + std::chrono::hours{hour} +
                                           std::chrono::minutes{minute} +
                                           std::chrono::seconds{second};
    // The offset is how far local time is ahead of UTC, so it is taken away: 10:15 at +01:00 is
    // 09:15, and at -01:00 it is 11:15.
    return local - offset;
}

HistoryLines shopHistoryLines() {
    return [](const HistoryLineAction& line) { forEachHistoryLine(line); };
}

void readHistoryEvents(const HistoryLines& lines,
                       const std::function<void(const HistoryEvent&)>& event,
                       const std::function<void(std::int64_t, const std::string&)>& problem) {
    EventReader reader(event, problem);
    lines([&](std::int64_t number, std::string_view line, bool tooLong) {
        reader.line(number, line, tooLong);
    });
}

void readHistoryEvents(const std::function<void(const HistoryEvent&)>& event,
                       const std::function<void(std::int64_t, const std::string&)>& problem) {
    readHistoryEvents(shopHistoryLines(), event, problem);
}

}  // namespace merlanto
