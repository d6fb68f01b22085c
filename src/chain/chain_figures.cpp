/*
 * Makes the chain's reports and its list of rentals still out from the rows the shops published.
 * chainShops() settles which shops are meant and which history of each is read; the functions
 * after it work from its entries. For each shop the history goes line by line from the database
 * into the report or the rental times, and members are looked up in a directory of that shop
 * alone. Problems found in a history go to the caller with the shop's name.
 */
#include "chain/chain_figures.h"

#include <algorithm>
#include <iterator>

#include "base/translation.h"
#include "chain/chain_refusal.h"
#include "chain/database.h"
#include "store/history_reading.h"
#include "store/records.h"

namespace merlanto {

// Without names every shop comes, ordered by name. With names they come in the order asked for,
// each once: B, A, B gives B, A. The first name not found throws, so no partial list is returned.
std::vector<ChainShop> chainShops(Database& database, const std::vector<std::string>& named) {
    const SqlRows rows = database.run("SELECT id, name, history FROM merlanto.shops ORDER BY name");
    std::vector<ChainShop> all;
    all.reserve(static_cast<std::size_t>(rows.size()));
    for (int row = 0; row < rows.size(); ++row) {
        all.push_back({rows.integer(row, 0), std::string(rows.text(row, 1)), rows.integer(row, 2)});
    }
    if (named.empty()) return all;
    std::vector<ChainShop> chosen;
    for (const std::string& name : named) {
        const auto found = std::find_if(all.begin(), all.end(),
                                        [&](const ChainShop& shop) { return shop.name == name; });
        if (found == all.end()) {
            std::string names;
            for (const ChainShop& shop : all) {
                if (!names.empty()) names += ", ";
                names += shop.name;
            }
            throw ChainRefusal(filled(tr("{1} has no shop named {2} (it has: {3})"),
                                      {database.where(), name, names}));
        }
        const bool twice = std::any_of(chosen.begin(), chosen.end(),
                                       [&](const ChainShop& shop) { return shop.name == name; });
        if (!twice) chosen.push_back(*found);
    }
    return chosen;
}

// Reads nothing yet: the queries run each time the returned function is called. It refers to
// `database`, which must outlive it, but holds its own copy of `shop`.
HistoryLines chainHistoryLines(Database& database, const ChainShop& shop) {
    return [&database, shop](const HistoryLineAction& action) {
        std::int64_t last = 0;
        database.forEachRow(
            "SELECT line, text, bytes FROM merlanto.history_lines WHERE shop_id = $1 AND "
            "history = $2 ORDER BY line",
            {shop.id, shop.history}, [&](const SqlRows& row) {
                last = row.integer(0, 0);
                // The line is in text or, where that is NULL, in bytes. The action gets a view, so
                // it must copy what it keeps.
                const std::string_view line = row.isNull(0, 1) ? row.text(0, 2) : row.text(0, 1);
                // As the shop's own reading has it: a line too long for an entry is not kept.
                if (line.size() > longestHistoryLine) {
                    // The number is still passed on, with an empty text and the flag set. A line
                    // of exactly longestHistoryLine goes through whole.
                    action(last, {}, true);
                } else {
                    action(last, line, false);
                }
            });
        const SqlRows tail =
            database.run("SELECT tail FROM merlanto.histories WHERE shop_id = $1 AND history = $2",
                         {shop.id, shop.history});
        if (tail.size() > 0 && !tail.text(0, 0).empty()) {
            const std::string_view line = tail.text(0, 0);
            if (line.size() > longestHistoryLine) {
                action(last + 1, {}, true);
            } else {
                action(last + 1, line, false);
            }
        }
    };
}

MemberDirectory chainMembers(Database& database, const ChainShop& shop) {
    MemberDirectory members;
    database.forEachRow(
        "SELECT code, name, phone FROM merlanto.members WHERE shop_id = $1 ORDER BY record",
        {shop.id}, [&](const SqlRows& row) {
            // try_emplace keeps the entry already there, so with the rows in record order the
            // earliest record wins when two members share a code.
            members.try_emplace(static_cast<std::int32_t>(row.integer(0, 0)),
                                MemberContact{std::string(row.text(0, 1)),
                                              static_cast<std::int32_t>(row.integer(0, 2))});
        });
    return members;
}

namespace {

// The shop's records rented out now, in file order (movies first), each with its renter from
// `members`.
std::vector<OutRental> recordsOut(Database& database, const ChainShop& shop,
                                  const MemberDirectory& members) {
    std::vector<OutRental> out;
    // Only the exact status word means rented, as at the counter; the texts are as a reader
    // outside the counter shows them, where a status word reads as itself.
    database.forEachRow(
        "SELECT record, code, title, renter FROM merlanto.movies WHERE shop_id = $1 AND "
        "status = $2 ORDER BY record",
        {shop.id, MOVIE_RENTED}, [&](const SqlRows& row) {
            OutRental& rental = out.emplace_back();
            rental.shop = shop.name;
            rental.kind = RentalKind::movie;
            rental.record = row.integer(0, 0);
            rental.code = static_cast<std::int32_t>(row.integer(0, 1));
            rental.title = std::string(row.text(0, 2));
            RenterContact renter;
            renter.code = static_cast<std::int32_t>(row.integer(0, 3));
            // A renter code that no member has is kept, without a name or phone.
            if (const auto member = members.find(renter.code); member != members.end()) {
                renter.name = member->second.name;
                renter.phone = member->second.phone;
            }
            rental.renter = renter;
        });
    database.forEachRow(
        "SELECT record, code, name FROM merlanto.games WHERE shop_id = $1 AND status = $2 "
        "ORDER BY record",
        {shop.id, GAME_RENTED}, [&](const SqlRows& row) {
            // The query asks for no renter here, so a game's rental keeps the renter a new
            // OutRental starts with.
            OutRental& rental = out.emplace_back();
            rental.shop = shop.name;
            rental.kind = RentalKind::game;
            rental.record = row.integer(0, 0);
            rental.code = static_cast<std::int32_t>(row.integer(0, 1));
            rental.title = std::string(row.text(0, 2));
        });
    return out;
}

}  // namespace

std::vector<NamedReport> chainReports(Database& database, const std::vector<ChainShop>& shops,
                                      const ReportPeriod& period, const ChainProblem& problem) {
    std::vector<NamedReport> reports;
    reports.reserve(shops.size());
    for (const ChainShop& shop : shops) {
        const MemberDirectory members = chainMembers(database, shop);
        // Refers to this turn's `members`, so it can't be used beyond this shop. A code without a
        // member gives an empty name.
        const MemberNames names = [&](std::int64_t code) {
            const auto found = members.find(static_cast<std::int32_t>(code));
            return found == members.end() ? std::string() : found->second.name;
        };
        reports.push_back({shop.name, shopReport(period, chainHistoryLines(database, shop), names,
                                                 [&](std::int64_t line, const std::string& why) {
                                                     problem(shop.name, line, why);
                                                 })});
    }
    return reports;
}

std::vector<OutRental> chainRentalsOut(Database& database, const std::vector<ChainShop>& shops,
                                       std::chrono::sys_seconds now, const ChainProblem& problem) {
    std::vector<OutRental> out;
    for (const ChainShop& shop : shops) {
        // The times come from the history and the records out from the movie and game rows, two
        // sources that addRentalTimes() brings together. This is done before the lists are merged,
        // since these times belong to this shop's history alone.
        const RentalTimes times = openRentalTimes(
            chainHistoryLines(database, shop),
            [&](std::int64_t line, const std::string& why) { problem(shop.name, line, why); });
        std::vector<OutRental> rented = recordsOut(database, shop, chainMembers(database, shop));
        addRentalTimes(rented, times, now);
        out.insert(out.end(), std::make_move_iterator(rented.begin()),
                   std::make_move_iterator(rented.end()));
    }
    // Ordered once at the end, over the rentals of all the shops together.
    orderRentals(out);
    return out;
}

}  // namespace merlanto
