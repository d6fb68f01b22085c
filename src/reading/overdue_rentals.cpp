/*
 * Lists the movies and games whose records say they are rented, and adds what the history and the
 * members file know about them. openRentals replays the history into a map of rentals without a
 * later return; rentalsOut then walks the movie and game files, and addTime looks each rented
 * record up in that map. The record's status decides whether an item is listed, while the history
 * supplies times only. The list is sorted once it is complete.
 */
#include "reading/overdue_rentals.h"

#include <algorithm>
#include <map>
#include <utility>

#include "reading/history_events.h"
#include "reading/shop_records.h"
#include "store/cp437_text.h"
#include "store/file_steps.h"
#include "store/records.h"

namespace merlanto {

namespace {

struct LastRental {
    std::string time;
    std::optional<std::chrono::sys_seconds> moment;
};

// Per file and record number, the rental not yet followed by a return.
using OpenRentals = std::map<std::pair<std::string, std::int64_t>, LastRental>;

OpenRentals openRentals(const std::function<void(std::int64_t, const std::string&)>& problem) {
    OpenRentals open;
    readHistoryEvents(
        [&](const HistoryEvent& event) {
            if (!event.record || (event.file != MOVIES_FILE && event.file != GAMES_FILE)) return;
            const auto key = std::make_pair(event.file, *event.record);
            if (event.action == HistoryAction::rental) {
                // A second rental without a return between replaces the first, so the latest one
                // counts. This relies on events coming in the order of the file.
                open[key] = LastRental{event.time, event.moment};
            } else if (event.action == HistoryAction::giveBack) {
                open.erase(key);
            }
        },
        problem);
    return open;
}

// Needs out.record to be set already, as it is half of the lookup key. Without an open rental the
// time fields stay empty.
void addTime(OutRental& out, const OpenRentals& open, std::string_view file,
             std::chrono::sys_seconds now) {
    const auto found = open.find(std::make_pair(std::string(file), out.record));
    if (found == open.end()) return;
    out.since = printableUtf8(found->second.time);
    // The text can be known while the moment is not, when the history holds a time that
    // historyMoment refuses; days then stays unset too.
    out.rentedAt = found->second.moment;
    if (out.rentedAt) {
        // Counts full spans of 24 hours, not calendar dates: 47 hours give 1. A rental two hours
        // ahead of now floors to -1 and is raised to 0.
        const auto outFor = std::chrono::floor<std::chrono::days>(now - *out.rentedAt);
        out.days = std::max<std::int64_t>(0, outFor.count());
    }
}

}  // namespace

std::vector<OutRental> rentalsOut(
    std::chrono::sys_seconds now,
    const std::function<void(std::int64_t, const std::string&)>& problem) {
    const OpenRentals open = openRentals(problem);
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
        if (const auto member = members.find(movie.renterCode); member != members.end()) {
            renter.name = member->second.name;
            renter.phone = member->second.phone;
        }
        // The renter is set even when the code matches no member; name and phone are then empty
        // but the code is still shown.
        rental.renter = renter;
        addTime(rental, open, MOVIES_FILE, now);
    });
    readShopRecords<GameRecord>(GAMES_FILE, [&](const GameRecord& game, std::int64_t number) {
        if (!(game.status == GAME_RENTED)) return;
        OutRental& rental = out.emplace_back();
        rental.kind = RentalKind::game;
        rental.record = number;
        rental.code = game.code;
        rental.title = shownText(game.name);
        addTime(rental, open, GAMES_FILE, now);
    });
    // Stable: movies before games and file order stay where the moments are equal.
    std::stable_sort(out.begin(), out.end(), [](const OutRental& a, const OutRental& b) {
        // Three groups result: no time at all, a time that cannot be read, then known moments from
        // the oldest on. By the last line both sides have a moment or neither has, so testing a is
        // enough before reading both.
        if (a.since.has_value() != b.since.has_value()) return !a.since.has_value();
        if (a.rentedAt.has_value() != b.rentedAt.has_value()) return !a.rentedAt.has_value();
        return a.rentedAt && *a.rentedAt < *b.rentedAt;
    });
    return out;
}

}  // namespace merlanto
