#include "reading/history_events.h"

#include <array>
#include <charconv>
#include <limits>

#include <nlohmann/json.hpp>

#include "store/history_reading.h"

namespace merlanto {

namespace {

using Json = nlohmann::json;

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

int digitsAt(std::string_view text, std::size_t from, std::size_t count) {
    int value = 0;
    const char* first = text.data() + from;
    const auto [end, failure] = std::from_chars(first, first + count, value);
    if (failure != std::errc() || end != first + count) return -1;
    return value;
}

// "2026-03-02T10:15:00+01:00": the date part, when it is a real date.
std::string dayOf(std::string_view time) {
    if (!historyMoment(time)) return {};
    return std::string(time.substr(0, 10));
}

// The fields that count, taken while the line is parsed, without building it as a whole: the
// entry's own time, action, file and record numbers, and from the record as it was after the
// change its code, price, renter and title or name. Anything else is parsed and left.
class EventFields : public nlohmann::json_sax<Json> {
  public:
    bool key(string_t& name) override {
        if (depth_ == 1) topKey_ = name;
        if (depth_ == 2 && inAfter_) afterKey_ = name;
        return true;
    }
    bool start_object(std::size_t) override {
        if (depth_ == 0 && seenObject_) return false;  // a second value on the line
        if (depth_ == 0) seenObject_ = true;
        inAfter_ = depth_ == 1 && topKey_ == "after";
        ++depth_;
        return true;
    }
    bool end_object() override {
        --depth_;
        if (depth_ == 1) inAfter_ = false;
        return true;
    }
    bool start_array(std::size_t) override {
        if (depth_ == 0) return false;  // no history entry
        ++depth_;
        return true;
    }
    bool end_array() override {
        --depth_;
        return true;
    }
    bool string(string_t& value) override {
        if (depth_ == 1) {
            if (topKey_ == "time") {
                event.time = std::move(value);
            } else if (topKey_ == "action") {
                action = std::move(value);
            } else if (topKey_ == "file") {
                event.file = std::move(value);
            }
        } else if (depth_ == 2 && inAfter_ && (afterKey_ == "title" || afterKey_ == "name")) {
            event.title = std::move(value);
        }
        return true;
    }
    bool number_integer(number_integer_t value) override {
        number(value);
        return true;
    }
    bool number_unsigned(number_unsigned_t value) override {
        if (value <= static_cast<number_unsigned_t>(std::numeric_limits<std::int64_t>::max())) {
            number(static_cast<std::int64_t>(value));
        }
        return true;
    }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool boolean(bool) override { return true; }
    bool null() override { return true; }
    bool binary(binary_t&) override { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

    HistoryEvent event;
    std::string action;
    bool seenObject_ = false;

  private:
    void number(std::int64_t value) {
        if (depth_ == 1) {
            if (topKey_ == "record") event.record = value;
            if (topKey_ == "records") event.records = value;
        } else if (depth_ == 2 && inAfter_) {
            if (afterKey_ == "code") event.code = value;
            if (afterKey_ == "price") event.price = value;
            if (afterKey_ == "renterCode") event.renterCode = value;
        }
    }

    int depth_ = 0;
    bool inAfter_ = false;
    std::string topKey_;
    std::string afterKey_;
};

void takeLine(std::string_view line, std::int64_t number,
              const std::function<void(const HistoryEvent&)>& event,
              const std::function<void(std::int64_t, const std::string&)>& problem) {
    if (plainlyNotCounted(line)) return;
    EventFields fields;
    if (!Json::sax_parse(line, &fields) || !fields.seenObject_) {
        problem(number, "not a history entry (a JSON object)");
        return;
    }
    const std::optional<HistoryAction> action = historyActionNamed(fields.action);
    if (!action || !counts(*action)) return;
    HistoryEvent& read = fields.event;
    read.line = number;
    read.action = *action;
    read.moment = historyMoment(read.time);
    read.day = dayOf(read.time);
    event(read);
}

}  // namespace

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
    if (year < 0 || month < 0 || day < 0 || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 60) {
        return std::nullopt;
    }
    const std::chrono::year_month_day date{std::chrono::year{year},
                                           std::chrono::month{static_cast<unsigned>(month)},
                                           std::chrono::day{static_cast<unsigned>(day)}};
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
    return local - offset;
}

void readHistoryEvents(const std::function<void(const HistoryEvent&)>& event,
                       const std::function<void(std::int64_t, const std::string&)>& problem) {
    forEachHistoryLine([&](std::int64_t lineNumber, std::string_view line, bool tooLong) {
        if (tooLong) {
            problem(lineNumber, "longer than " + std::to_string(longestHistoryLine) + " bytes");
        } else if (!line.empty()) {
            takeLine(line, lineNumber, event, problem);
        }
    });
}

}  // namespace merlanto
