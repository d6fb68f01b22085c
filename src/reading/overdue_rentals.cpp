/*
 * Lists the rentals that are out by joining two sources: the movie and game records say what is
 * rented, and the history says since when. openRentalTimes folds the history's events, in the
 * order they are read, into one time per kind and code; rentalsOut then walks the records,
 * attaches those times and sorts. The records decide what is listed, so a rental with no open time
 * in the history still appears, without a time.
 */
#include "reading/overdue_rentals.h"

#include <algorithm>
#include <utility>

#include "reading/history_events.h"
#include "reading/shop_records.h"
#include "store/cp437_text.h"
#include "store/file_steps.h"
#include "store/records.h"

namespace merlanto {

namespace {

void addTime(OutRental& out, const RentalTimes& times, std::chrono::sys_seconds now) {
    const RentalTime* found = times.find({out.kind, out.code});
    // A returned time belongs to an earlier rental, so it must not be shown for the one that is
    // out now.
    if (found == nullptr || found->returned) return;
    out.since = printableUtf8(found->time);
    out.rentedAt = found->moment;
    if (out.rentedAt) {
        const auto outFor = std::chrono::floor<std::chrono::days>(now - *out.rentedAt);
        // Whole days only, so 47 hours out gives 1. A moment later than `now` floors to a negative
        // number and is held at 0.
        out.days = std::max<std::int64_t>(0, outFor.count());
    }
}

}  // namespace

RentalTimes openRentalTimes(const HistoryLines& lines,
                            const std::function<void(std::int64_t, const std::string&)>& problem) {
    RentalTimes open;
    readHistoryEvents(
        lines,
        [&](const HistoryEvent& event) {
            if (!event.code) return;
            RentalKind kind = RentalKind::movie;
            if (event.file == GAMES_FILE) {
                kind = RentalKind::game;
            } else if (event.file != MOVIES_FILE) {
                return;
            }
            // Codes fit the records: the reading refuses a line whose code does not.
            const RentalKey key{kind, static_cast<std::int32_t>(*event.code)};
            // A return keeps the record's place, whose room the next rental takes again.
            if (event.action == HistoryAction::rental) {
                RentalTime& time = open.of(key);
                time.time.assign(event.time);
                time.moment = event.moment;
                // Clears the mark an earlier return left; with it still set, addTime would pass
                // over this new rental. A later rental of the same code overwrites the time before
                // it, so the last one read counts.
                time.returned = false;
            } else if (event.action == HistoryAction::giveBack) {
                // Only a record the history saw rented can be returned.
                if (open.find(key) != nullptr) open.of(key).returned = true;
            }
        },
        problem);
    return open;
}

std::vector<OutRental> rentalsOut(std::chrono::sys_seconds now, const RentalTimes& times) {
    const MemberDirectory members = readMemberDirectory();
    std::vector<OutRental> out;
    readShopRecords<MovieRecord>(MOVIES_FILE, [&](const MovieRecord& movie, std::int64_t number) {
        if (!(movie.status == MOVIE_RENTED)) return;
        OutRental& rental = out.emplace_back();
        rental.kind = RentalKind::movie;
        rental.record = number;
        rental.code = movie.code;
        rental.title = shownText(movie.title);
        RenterContact renter;
        renter.code = movie.renterCode;
        // A renter code missing from the directory still gives a renter, with the code but no name
        // or phone filled in here.
        if (const auto member = members.find(movie.renterCode); member != members.end()) {
            renter.name = member->second.name;
            renter.phone = member->second.phone;
        }
        rental.renter = renter;
    });
    // Games follow the movies in the list and get no renter.
    readShopRecords<GameRecord>(GAMES_FILE, [&](const GameRecord& game, std::int64_t number) {
        if (!(game.status == GAME_RENTED)) return;
        OutRental& rental = out.emplace_back();
        rental.kind = RentalKind::game;
        rental.record = number;
        rental.code = game.code;
        rental.title = shownText(game.name);
    });
    // The times must be in place before the sort, which orders by them.
    addRentalTimes(out, times, now);
    orderRentals(out);
    return out;
}

void addRentalTimes(std::vector<OutRental>& rentals, const RentalTimes& times,
                    std::chrono::sys_seconds now) {
    for (OutRental& rental : rentals)
        addTime(rental, times, now);
}

void orderRentals(std::vector<OutRental>& rentals) {
    // Stable: the order they came in stays where the moments are equal.
    std::stable_sort(rentals.begin(), rentals.end(), [](const OutRental& a, const OutRental& b) {
        // Rentals without a time come first, then those whose time has text but no moment, then
        // the rest from the longest out to the newest.
        if (a.since.has_value() != b.since.has_value()) return !a.since.has_value();
        if (a.rentedAt.has_value() != b.rentedAt.has_value()) return !a.rentedAt.has_value();
        // The two sides agree on having a moment by now, so checking `a` covers `b`; when both
        // lack one they compare as equal.
        return a.rentedAt && *a.rentedAt < *b.rentedAt;
    });
}

std::vector<OutRental> rentalsOut(
    std::chrono::sys_seconds now,
    const std::function<void(std::int64_t, const std::string&)>& problem) {
    return rentalsOut(now, openRentalTimes(shopHistoryLines(), problem));
}

}  // namespace merlanto
