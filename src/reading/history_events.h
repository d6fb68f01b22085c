// The shop's history read for its figures: for each line, when it happened and what it did to
// which record, with the few fields of the record the overdue list and the report need. Only
// the changes that count for them (new records, rentals, returns, imports) are taken; a line
// that is no entry (not one JSON object, too long to read, or with a code, price or count the
// records cannot hold) is told to the caller and the reading goes on. The lines may come from
// the shop's merlanto.log or from elsewhere (history lines kept by a chain of shops): the
// readings are functions over a source of lines.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "store/history_actions.h"
#include "store/history_reading.h"

namespace merlanto {

struct HistoryEvent {
    std::int64_t line = 0;
    HistoryAction action = HistoryAction::newMovie;
    std::string file;  // "nuevas.mto", "juegos.mto" or "socios.mto"
    // The time as the counter wrote it ("2026-03-02T10:15:00+01:00"), and that moment when the
    // text is such a time.
    std::string time;
    std::optional<std::chrono::sys_seconds> moment;
    // The counter's own date of the entry ("2026-03-02"), empty when the time is no such text.
    std::string day;
    // The record's number in its file; an import's first record.
    std::optional<std::int64_t> record;
    // How many records an import appended.
    std::int64_t records = 0;
    // From the record as it was after the change: its code, price, title (a movie) or name (a
    // game or a member), and for a movie its renter.
    std::optional<std::int64_t> code;
    std::optional<std::int64_t> price;
    std::optional<std::int64_t> renterCode;
    std::string title;
};

// The moment of a time as the history writes it: date, 'T', time to the second and the offset
// from UTC ("+01:00", or "Z"). Nothing for any other text.
std::optional<std::chrono::sys_seconds> historyMoment(std::string_view time);

// A source of history lines: calls the action for each line in order, with its number (from 1)
// and its text without the line end, or tooLong for a line too long to read.
using HistoryLines = std::function<void(const HistoryLineAction& line)>;

// The lines of "merlanto.log" in the current folder (none when it is missing).
HistoryLines shopHistoryLines();

// Calls event() for each entry of the lines that counts, in their order, and problem(line, why)
// for each line that is no history entry. The event handed over is valid during the call.
void readHistoryEvents(const HistoryLines& lines,
                       const std::function<void(const HistoryEvent&)>& event,
                       const std::function<void(std::int64_t, const std::string&)>& problem);
// The same over the shop's own history.
void readHistoryEvents(const std::function<void(const HistoryEvent&)>& event,
                       const std::function<void(std::int64_t, const std::string&)>& problem);

}  // namespace merlanto
