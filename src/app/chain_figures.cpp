/*
 * Reads the shops' histories and records from the chain's database and prints them as one report
 * or one list of rentals out. Both paths have the schema checked, look up the shops, and gather
 * every shop's figures in memory before printing the first result, so a chain refusal or database
 * failure gives status 1 and no partial table. A problem in a history line is told when it is met
 * and counted: the output still follows, but the status is 1. Text output keeps the shops apart,
 * while the HTML page gets them folded into one ShopReport.
 */
#include "app/chain_figures.h"

#include <algorithm>
#include <chrono>
#include <map>

#include <nlohmann/json.hpp>

#include "app/report_page.h"
#include "app/text_columns.h"
#include "app/user_language.h"
#include "base/translation.h"
#include "chain/chain_figures.h"
#include "chain/chain_refusal.h"
#include "chain/chain_schema.h"
#include "chain/database.h"
#include "reading/overdue_rentals.h"
#include "store/cp437_text.h"
#include "store/csv_writer.h"
#include "store/history_log.h"
#include "store/shop_files.h"
#include "store/text_files.h"

namespace merlanto {

namespace {
// The figures with a column for the shop, apart from the one-shop subcommands' own helpers.
namespace withShops {

// A shop's figures, under its name.
struct ShopFigures {
    std::string shop;
    ShopReport report;
};

// Leaves `day` alone: a caller that needs the date on the sum sets it itself, as chainAsOne does.
void addDay(DayFigures& sum, const DayFigures& day) {
    sum.movieRentals += day.movieRentals;
    sum.gameRentals += day.gameRentals;
    sum.movieReturns += day.movieReturns;
    sum.gameReturns += day.gameReturns;
    sum.takings += day.takings;
    sum.newMembers += day.newMembers;
    sum.newMovies += day.newMovies;
    sum.newGames += day.newGames;
}

// The cells must keep the column order of the heading row in printDays; a figure added here shifts
// the column groups set there too.
std::vector<std::string> dayCells(const std::string& label, const std::string& shop,
                                  const DayFigures& day) {
    return {label,
            shop,
            localNumber(day.movieRentals),
            localNumber(day.gameRentals),
            localNumber(day.movieReturns),
            localNumber(day.gameReturns),
            localNumber(day.takings),
            localNumber(day.newMembers),
            localNumber(day.newMovies),
            localNumber(day.newGames)};
}

// An item of a ranking, and the shop it was rented at.
struct ShopCount {
    std::string shop;
    RentalCount counted;
};

// The chain's ten first of one ranking: each shop's ten first hold every one of them.
std::vector<ShopCount> chainRanking(const std::vector<ShopFigures>& shops,
                                    std::vector<RentalCount> ShopReport::*ranking) {
    // The same code at two shops stays two entries, and their counts are not added up. That is why
    // the shops' own rankings are enough: an entry outside its shop's ten first already has ten
    // ahead of it there.
    std::vector<ShopCount> all;
    for (const ShopFigures& shop : shops) {
        for (const RentalCount& counted : shop.report.*ranking)
            all.push_back({shop.shop, counted});
    }
    // Stable, so equal counts stay in shop order: 9 and 7 at the first shop and 9 at the second
    // come out as first 9, second 9, first 7.
    std::stable_sort(all.begin(), all.end(), [](const ShopCount& a, const ShopCount& b) {
        return a.counted.rentals > b.counted.rentals;
    });
    // Only a longer list is resized; a shorter one would be padded with empty entries.
    if (all.size() > 10) all.resize(10);
    return all;
}

void printRanking(CommandOutput& out, const std::string& heading, const std::string& nameHeading,
                  const std::vector<ShopCount>& ranking) {
    out.line("");
    out.line(heading);
    if (ranking.empty()) {
        out.line(tr("  none"));
        return;
    }
    TextTable table({true, false, true, false});
    table.row({"  " + std::string(tr("RENTALS")), tr("SHOP"), tr("CODE"), nameHeading});
    // Columns count from 0, so this is the name; the rentals, shop and code columns are not
    // offered for cutting.
    table.mayCut(3, 12);
    for (const ShopCount& item : ranking) {
        table.row({"  " + localNumber(item.counted.rentals), item.shop,
                   std::to_string(item.counted.code), item.counted.name});
    }
    table.print(out, outputWidth());
}

std::string shopsListed(const std::vector<ShopFigures>& shops) {
    std::string names;
    for (const ShopFigures& shop : shops) {
        if (!names.empty()) names += ", ";
        names += shop.shop;
    }
    return names;
}

// A bound given in the period wins, and a missing one is filled from the shops' days. This relies
// on the days being text that sorts by date and on each shop's list running from earliest to
// latest.
std::string headingText(const std::vector<ShopFigures>& shops, const ReportPeriod& period) {
    std::string first;
    std::string last;
    for (const ShopFigures& shop : shops) {
        if (shop.report.days.empty()) continue;
        // The test for empty is needed because an empty string sorts before every date, so `first`
        // would never be set. `last` can start empty, as max replaces it. Shops with 2025-03-04 to
        // 2025-03-09 and 2025-03-02 to 2025-03-07 give 2025-03-02 to 2025-03-09.
        if (first.empty() || shop.report.days.front().day < first) {
            first = shop.report.days.front().day;
        }
        last = std::max(last, shop.report.days.back().day);
    }
    const std::string from = period.from.value_or(first);
    const std::string to = period.to.value_or(last);
    const std::string names = shopsListed(shops);
    // Both are empty only when no bound was given and no shop has a day to show.
    if (from.empty() && to.empty()) {
        return filled(tr("Chain report ({1}): the histories have no entries yet"), {names});
    }
    if (from.empty()) return filled(tr("Chain report ({1}) up to {2}"), {names, localDate(to)});
    if (to.empty()) return filled(tr("Chain report ({1}) from {2} on"), {names, localDate(from)});
    if (from == to) return filled(tr("Chain report ({1}) of {2}"), {names, localDate(from)});
    return filled(tr("Chain report ({1}), {2} to {3}"), {names, localDate(from), localDate(to)});
}

void printDays(CommandOutput& out, const std::vector<ShopFigures>& shops) {
    // The map puts the days of all shops in one order, and within a day the shops keep the order
    // of `shops`. The pointers look into the reports in `shops`, which must not change while the
    // map is in use.
    std::map<std::string, std::vector<std::pair<std::string, const DayFigures*>>> byDay;
    for (const ShopFigures& shop : shops) {
        for (const DayFigures& day : shop.report.days)
            byDay[day.day].emplace_back(shop.shop, &day);
    }
    if (byDay.empty()) {
        out.line(tr("No rental, return or new record in this period."));
        return;
    }
    TextTable table({false, false, true, true, true, true, true, true, true, true});
    // Both ends of a group are column numbers from 0 and belong to it; TAKINGS, column 6, stands
    // under no group.
    table.group(2, 3, tr("RENTALS"));
    table.group(4, 5, tr("RETURNS"));
    table.group(7, 9, tr("NEW"));
    table.row({tr("DAY"), tr("SHOP"), tr("MOVIES"), tr("GAMES"), tr("MOVIES"), tr("GAMES"),
               tr("TAKINGS"), tr("MEMBERS"), tr("MOVIES"), tr("GAMES")});
    table.mayCut(1, 8);
    for (const auto& [day, figures] : byDay) {
        for (const auto& [shop, figure] : figures)
            table.row(dayCells(localDate(day), shop, *figure));
    }
    DayFigures chain;
    for (const ShopFigures& shop : shops) {
        table.row(dayCells(tr("TOTAL"), shop.shop, shop.report.total));
        addDay(chain, shop.report.total);
    }
    // With a single shop this row would only repeat the shop's own total.
    if (shops.size() > 1) table.row(dayCells(tr("TOTAL"), tr("chain"), chain));
    table.print(out, outputWidth());
}

// The chain as one shop, for the page: every shop's days added up, and the rankings with the
// shop before each name.
ShopReport chainAsOne(const std::vector<ShopFigures>& shops) {
    ShopReport whole;
    std::map<std::string, DayFigures> days;
    for (const ShopFigures& shop : shops) {
        for (const DayFigures& day : shop.report.days) {
            // The first shop with this day makes the entry and later ones add to it: 3 movie
            // rentals at one shop and 2 at another become one day with 5. The date is set here
            // because addDay does not copy it.
            DayFigures& sum = days[day.day];
            sum.day = day.day;
            addDay(sum, day);
        }
        addDay(whole.total, shop.report.total);
    }
    // The map hands the days over in ascending order, whichever shop they came from.
    for (const auto& [day, figures] : days)
        whole.days.push_back(figures);
    // Takes the ranking as a member pointer so that one body serves all three. Each item is copied
    // before its name is changed, which leaves the shops' own reports as they were for the text
    // tables.
    auto named = [&](std::vector<RentalCount> ShopReport::*ranking) {
        std::vector<RentalCount> out;
        for (const ShopCount& item : chainRanking(shops, ranking)) {
            RentalCount counted = item.counted;
            counted.name = filled(tr("{1}: {2}"), {item.shop, counted.name});
            out.push_back(counted);
        }
        return out;
    };
    whole.topMovies = named(&ShopReport::topMovies);
    whole.topGames = named(&ShopReport::topGames);
    whole.topMembers = named(&ShopReport::topMembers);
    return whole;
}

// The shops asked for, from a database with Merlanto's tables.
std::vector<ChainShop> shopsOf(Database& database, const ChainFigures& chain) {
    checkChainSchema(database);
    return chainShops(database, chain.shops);
}

int chainReport(const ChainFigures& chain, const ReportPeriod& period,
                const std::optional<std::string>& htmlFile, CommandOutput& out) {
    int problems = 0;
    std::vector<ShopFigures> figures;
    try {
        // The connection lasts only as long as this block; the printing further down works from
        // `figures` alone.
        Database database(chain.address, "merlanto report");
        for (const ChainShop& shop : shopsOf(database, chain)) {
            const MemberDirectory members = chainMembers(database, shop);
            // A code that is not among the shop's members gives an empty name. The lambda refers
            // to `members`, so it may be used only within this round of the loop.
            const MemberNames names = [&](std::int64_t code) {
                const auto found = members.find(static_cast<std::int32_t>(code));
                return found == members.end() ? std::string() : found->second.name;
            };
            ShopReport report = shopReport(
                period, chainHistoryLines(database, shop), names,
                [&](std::int64_t line, const std::string& why) {
                    out.problem(filled(tr("{1}: {2}:{3}: {4}"),
                                       {shop.name, HISTORY_FILE, std::to_string(line), why}));
                    ++problems;
                });
            figures.push_back({shop.name, std::move(report)});
        }
    } catch (const ChainRefusal& refusal) {
        // Told the same way as in tellingChainFailures. The figures of shops already read are
        // dropped.
        out.problem(std::string("merlanto: ") + refusal.what());
        return 1;
    } catch (const DatabaseFailure& failure) {
        out.problem(std::string("merlanto: ") + failure.what());
        return 1;
    }
    // When the page goes to standard output it goes alone, since the text report before it would
    // spoil the HTML.
    if (htmlFile && (*htmlFile == "-" || namesStandardOutput(*htmlFile))) {
        out.safeText(reportPage(chainAsOne(figures), period));
        return problems == 0 ? 0 : 1;
    }
    out.line(headingText(figures, period));
    out.line("");
    printDays(out, figures);
    printRanking(out, tr("Movies rented most"), tr("TITLE"),
                 chainRanking(figures, &ShopReport::topMovies));
    printRanking(out, tr("Games rented most"), tr("NAME"),
                 chainRanking(figures, &ShopReport::topGames));
    printRanking(out, tr("Members who rented most movies"), tr("NAME"),
                 chainRanking(figures, &ShopReport::topMembers));
    // Runs after the handlers above, so a failure to write the page is not caught here. The line
    // naming the page is printed only once commit has returned.
    if (htmlFile) {
        OutputFile page(*htmlFile);
        page.write(reportPage(chainAsOne(figures), period));
        page.commit();
        out.line("");
        out.line(filled(tr("The report as a page: {1}"), {*htmlFile}));
    }
    return problems == 0 ? 0 : 1;
}

// A rental out at one of the chain's shops.
struct ShopRental {
    std::string shop;
    OutRental rental;
};

// The rental's time from the history's open rentals, as the shop's own list has it.
void addTime(OutRental& out, const RentalTimes& times, std::chrono::sys_seconds now) {
    const RentalTime* found = times.find({out.kind, out.code});
    // The record says the item is out, but the history has no open rental for it. The time fields
    // stay as they came, and a rental without them is listed as unknown.
    if (found == nullptr || found->returned) return;
    out.since = printableUtf8(found->time);
    // The history may have a time text without a moment; the text is still shown, but the days are
    // not worked out.
    out.rentedAt = found->moment;
    if (out.rentedAt) {
        // Whole days only: 23 hours out count as 0 and 47 hours as 1. A rental time later than
        // `now` would floor to -1 or less, so the next line raises it to 0.
        const auto outFor = std::chrono::floor<std::chrono::days>(now - *out.rentedAt);
        out.days = std::max<std::int64_t>(0, outFor.count());
    }
}

std::string shortTime(const std::string& time) {
    // Sixteen characters reach just past the minutes: 2025-03-04T18:05:09+01:00 gives the local
    // form of the date and 18:05, in the entry's own offset. Text of another shape is returned
    // unchanged.
    if (time.size() >= 16 && time[10] == 'T') {
        return localDate(time.substr(0, 10)) + " " + time.substr(11, 5);
    }
    return time;
}

std::string memberText(const RenterContact& renter) {
    const std::string code = std::to_string(renter.code);
    // A missing name means the code has no member, so this comes before the phone is looked at.
    // With everything known the text reads like "7 600000007 Socio 7".
    if (!renter.name) return filled(tr("{1} (no such member)"), {code});
    // The phone before the name, so that a name cut to the width leaves the number to call.
    if (!renter.phone) return code + " " + *renter.name;
    return filled(tr("{1} {2} {3}"), {code, std::to_string(*renter.phone), *renter.name});
}

// Not translated, because these words go into the CSV and JSON, which should read the same in
// every language; printTable translates its own.
const char* kindName(RentalKind kind) {
    return kind == RentalKind::movie ? "movie" : "game";
}

void printTable(CommandOutput& out, const std::vector<ShopRental>& rentals) {
    if (rentals.empty()) {
        out.line(tr("nothing is rented out"));
        return;
    }
    TextTable table({false, true, false, false, true, false, false});
    table.row(
        {tr("SHOP"), tr("DAYS"), tr("SINCE"), tr("KIND"), tr("CODE"), tr("TITLE"), tr("MEMBER")});
    table.mayCut(0, 8);
    table.mayCut(5, 12);
    table.mayCut(6, 22);
    std::int64_t movies = 0;
    for (const auto& [shop, rental] : rentals) {
        if (rental.kind == RentalKind::movie) ++movies;
        table.row({shop, rental.days ? localNumber(*rental.days) : "?",
                   rental.since ? shortTime(*rental.since) : tr("unknown"),
                   rental.kind == RentalKind::movie ? tr("movie") : tr("game"),
                   std::to_string(rental.code), rental.title,
                   rental.renter ? memberText(*rental.renter) : ""});
    }
    table.print(out, outputWidth());
    const auto count = static_cast<std::int64_t>(rentals.size());
    // Whatever is not a movie counts as a game, so 5 rentals with 3 movies read "5 rented out: 3
    // movies, 2 games".
    out.line(counted(count, "{1} rented out: {2}, {3}", "{1} rented out: {2}, {3}",
                     {counted(movies, "{1} movie", "{1} movies"),
                      counted(count - movies, "{1} game", "{1} games")}));
}

void printCsv(CommandOutput& out, const std::vector<ShopRental>& rentals) {
    auto row = [&](const std::vector<std::string>& fields) {
        // Line ends are taken off first so that the row closes with exactly one "\r\n", whatever
        // csvRow put there.
        std::string line = csvRow(fields);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        out.safeText(printableUtf8(line, FormatCharacters::kept) + "\r\n");
    };
    row({"shop", "kind", "code", "title", "since", "days", "member_code", "member_name",
         "member_phone"});
    for (const auto& [shop, rental] : rentals) {
        // The order must match the heading row above. The last three cells stay empty without a
        // renter; a member code beside an empty name means that no such member was found.
        std::vector<std::string> fields{shop,
                                        kindName(rental.kind),
                                        std::to_string(rental.code),
                                        rental.title,
                                        rental.since.value_or(""),
                                        rental.days ? std::to_string(*rental.days) : "",
                                        "",
                                        "",
                                        ""};
        if (rental.renter) {
            fields[6] = std::to_string(rental.renter->code);
            fields[7] = rental.renter->name.value_or("");
            fields[8] = rental.renter->phone ? std::to_string(*rental.renter->phone) : "";
        }
        row(fields);
    }
}

void printJson(CommandOutput& out, const std::vector<ShopRental>& rentals) {
    using Json = nlohmann::ordered_json;
    out.safeText("[");
    bool first = true;
    for (const auto& [shop, rental] : rentals) {
        Json item;
        item["shop"] = shop;
        item["kind"] = kindName(rental.kind);
        item["code"] = rental.code;
        item["title"] = rental.title;
        // Unknown values are written as null, so each item has the same keys.
        item["since"] = rental.since ? Json(*rental.since) : Json(nullptr);
        item["days"] = rental.days ? Json(*rental.days) : Json(nullptr);
        item["member"] = nullptr;
        if (rental.renter) {
            item["member"] =
                Json{{"code", rental.renter->code},
                     {"name", rental.renter->name ? Json(*rental.renter->name) : Json(nullptr)},
                     {"phone", rental.renter->phone ? Json(*rental.renter->phone) : Json(nullptr)}};
        }
        // JSON escapes every control character, so the text is printable as it stands.
        out.safeText(first ? "\n  " : ",\n  ");
        // One item to a line, with letters outside ASCII kept as they are. Invalid UTF-8 is
        // replaced, where the default handler would throw in the middle of the array.
        out.safeText(item.dump(-1, ' ', false, Json::error_handler_t::replace));
        first = false;
    }
    // An empty list closes on the same line, as "[]".
    out.safeText(first ? "]\n" : "\n]\n");
}

int chainOverdue(const ChainFigures& chain, std::optional<std::int64_t> days, ChainListing format,
                 CommandOutput& out) {
    int problems = 0;
    // Taken once, so that the days of all shops are measured against the same moment.
    const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    std::vector<ShopRental> rentals;
    try {
        Database database(chain.address, "merlanto overdue");
        for (const ChainShop& shop : shopsOf(database, chain)) {
            const RentalTimes times = openRentalTimes(
                chainHistoryLines(database, shop), [&](std::int64_t line, const std::string& why) {
                    out.problem(filled(tr("{1}: {2}:{3}: {4}"),
                                       {shop.name, HISTORY_FILE, std::to_string(line), why}));
                    ++problems;
                });
            for (OutRental& rental :
                 chainRecordsOut(database, shop, chainMembers(database, shop))) {
                addTime(rental, times, now);
                rentals.push_back({shop.name, std::move(rental)});
            }
        }
    } catch (const ChainRefusal& refusal) {
        out.problem(std::string("merlanto: ") + refusal.what());
        return 1;
    } catch (const DatabaseFailure& failure) {
        out.problem(std::string("merlanto: ") + failure.what());
        return 1;
    }
    // Longest out first, as each shop's own list; equal ones in shop order, movies first.
    std::stable_sort(rentals.begin(), rentals.end(), [](const ShopRental& a, const ShopRental& b) {
        // Rentals without a time come first, then those whose time text has no moment, then the
        // rest by moment, earliest first. By the last line both have a moment or both lack one,
        // and two that lack it count as equal.
        if (a.rental.since.has_value() != b.rental.since.has_value()) return !a.rental.since;
        if (a.rental.rentedAt.has_value() != b.rental.rentedAt.has_value()) {
            return !a.rental.rentedAt;
        }
        return a.rental.rentedAt && *a.rental.rentedAt < *b.rental.rentedAt;
    });
    if (days) {
        // The limit itself is kept: with 7, a rental out for 7 days stays and one of 6 goes.
        // Rentals with unknown days go too, although they lead the unfiltered list.
        std::erase_if(rentals, [&](const ShopRental& rented) {
            return !rented.rental.days || *rented.rental.days < *days;
        });
    }
    switch (format) {
        case ChainListing::text:
            printTable(out, rentals);
            break;
        case ChainListing::csv:
            printCsv(out, rentals);
            break;
        case ChainListing::json:
            printJson(out, rentals);
            break;
    }
    // Unlike a refusal, a history problem still lets the whole list be printed; only the status
    // shows that some times may be missing.
    return problems == 0 ? 0 : 1;
}

}  // namespace withShops
}  // namespace

int runChainReport(const ChainFigures& chain, const ReportPeriod& period,
                   const std::optional<std::string>& htmlFile, CommandOutput& out) {
    return withShops::chainReport(chain, period, htmlFile, out);
}

int runChainOverdue(const ChainFigures& chain, std::optional<std::int64_t> days,
                    ChainListing format, CommandOutput& out) {
    return withShops::chainOverdue(chain, days, format, out);
}

}  // namespace merlanto
