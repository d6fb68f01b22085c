// What is out of the shop now and since when: every movie and game whose record says it is
// rented, with the time of its rental from the history and, for a movie, the member who has it.
// A record is joined to its rental by its code (the history's line holds the record as rented),
// not by its place in the file, which changes when a record is taken out of the file.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "reading/code_table.h"
#include "reading/history_events.h"

namespace merlanto {

enum class RentalKind { movie, game };

struct RenterContact {
    std::int32_t code = 0;
    // Unknown when no member has the code (the members were deleted since, say).
    std::optional<std::string> name;
    std::optional<std::int32_t> phone;
};

struct OutRental {
    RentalKind kind = RentalKind::movie;
    std::int64_t record = 0;
    std::int32_t code = 0;
    std::string title;  // a game's name
    // The time of the record's rental as the history has it, and the whole days since; unknown
    // when the history has no rental of the record since its last return (a rental made before
    // the history began).
    std::optional<std::string> since;
    std::optional<std::chrono::sys_seconds> rentedAt;
    std::optional<std::int64_t> days;
    // Movies only: games record no renter.
    std::optional<RenterContact> renter;
    // The shop of a chain the record is out at; empty for the shop in the current folder.
    std::string shop;
};

// The latest rental the history shows of each record, by its kind and code, and whether a return
// followed it.
struct RentalKey {
    RentalKind kind = RentalKind::movie;
    std::int32_t code = 0;
    bool operator==(const RentalKey&) const = default;
};
struct RentalTime {
    std::string time;  // as the history has it
    std::optional<std::chrono::sys_seconds> moment;
    bool returned = false;
};

// The times by key (see code_table.h for how they are kept).
class RentalTimes {
  public:
    // The time of the key, or nothing when the history has no rental of it.
    const RentalTime* find(const RentalKey& key) const {
        return key.kind == RentalKind::game ? games_.find(key.code) : movies_.find(key.code);
    }
    // The key's time, made when it has none.
    RentalTime& of(const RentalKey& key) {
        return key.kind == RentalKind::game ? games_.of(key.code) : movies_.of(key.code);
    }

  private:
    CodeTable<RentalTime> movies_;
    CodeTable<RentalTime> games_;
};

RentalTimes openRentalTimes(const HistoryLines& lines,
                            const std::function<void(std::int64_t, const std::string&)>& problem);

// Adds to each rental read elsewhere (a chain's database) its time from `times`, as the shop's
// own list has it: unknown when its code has no rental there, or only one a return followed.
void addRentalTimes(std::vector<OutRental>& rentals, const RentalTimes& times,
                    std::chrono::sys_seconds now);

// Longest out first: those of unknown time (out since before the history began), then by the
// time of their rental; at equal moments the order they came in (a shop's movies before its
// games, in file order; a chain's shops in their order).
void orderRentals(std::vector<OutRental>& rentals);

// Every record the shop's files say is rented, with its time from `times` (unknown when its code
// has no rental there, or only one a return followed). Longest out first, as below.
std::vector<OutRental> rentalsOut(std::chrono::sys_seconds now, const RentalTimes& times);

// Longest out first: those of unknown time (out since before the history began), then by the
// time of their rental, movies before games at the same moment, then in file order. Lines of
// the history that are no entry go to problem(line, why).
std::vector<OutRental> rentalsOut(
    std::chrono::sys_seconds now,
    const std::function<void(std::int64_t, const std::string&)>& problem);

}  // namespace merlanto
