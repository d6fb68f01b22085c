#include "reading/shop_report.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <map>
#include <utility>

#include "reading/code_table.h"
#include "reading/history_events.h"
#include "reading/shop_records.h"
#include "store/cp437_text.h"
#include "store/file_steps.h"

namespace merlanto {

namespace {

// Days without an entry are listed between those with one, unless the history spans more than
// this (a time typed by hand decades off, say): then only the days with entries are.
constexpr std::int64_t longestFilledSpan = 3660;

std::optional<std::chrono::sys_days> dateOf(const std::string& text) {
    // A date is the day of a time at midnight UTC, which reads every real date.
    const std::optional<std::chrono::sys_seconds> moment = historyMoment(text + "T00:00:00Z");
    if (!moment) return std::nullopt;
    return std::chrono::floor<std::chrono::days>(*moment);
}

// Must write dates just as the history does, since shopReport uses the result as a key beside the
// days taken from events.
std::string dateText(std::chrono::sys_days day) {
    const std::chrono::year_month_day date{day};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

// A figure added to DayFigures has to be added here as well, or the report's total will leave it
// out.
void add(DayFigures& to, const DayFigures& figures) {
    to.movieRentals += figures.movieRentals;
    to.gameRentals += figures.gameRentals;
    to.movieReturns += figures.movieReturns;
    to.gameReturns += figures.gameReturns;
    to.takings += figures.takings;
    to.newMembers += figures.newMembers;
    to.newMovies += figures.newMovies;
    to.newGames += figures.newGames;
}

// The report's days, in order, with the quiet days between the first and the last listed too
// (within longestFilledSpan), and their total.
void putDays(std::map<std::string, DayFigures>& days, ShopReport& report) {
    if (!days.empty()) {
        const std::chrono::sys_days first = *dateOf(days.begin()->first);
        const std::chrono::sys_days last = *dateOf(days.rbegin()->first);
        if ((last - first).count() <= longestFilledSpan) {
            for (std::chrono::sys_days day = first; day <= last; day += std::chrono::days{1}) {
                days.try_emplace(dateText(day));
            }
        }
    }
    for (auto& [day, figures] : days) {
        figures.day = day;
        add(report.total, figures);
        report.days.push_back(figures);
    }
}

// The rentals of one kind of record, by record number (a movie or game) or by member code.
struct Tally {
    std::int64_t code = 0;
    std::string name;
    std::int64_t rentals = 0;
};

using Tallies = CodeTable<Tally>;

// The names are made printable only for those ranked.
std::vector<RentalCount> topTen(const Tallies& tallies) {
    std::vector<RentalCount> ranked;
    tallies.forEach([&](std::int64_t, const Tally& tally) {
        ranked.push_back({tally.code, tally.name, tally.rentals});
    });
    std::stable_sort(ranked.begin(), ranked.end(), [](const RentalCount& a, const RentalCount& b) {
        if (a.rentals != b.rentals) return a.rentals > b.rentals;
        return a.code < b.code;
    });
    if (ranked.size() > 10) ranked.resize(10);
    for (RentalCount& one : ranked)
        one.name = printableUtf8(one.name);
    return ranked;
}

void count(DayFigures& day, const HistoryEvent& event) {
    const bool movie = event.file == MOVIES_FILE;
    const bool game = event.file == GAMES_FILE;
    switch (event.action) {
        case HistoryAction::rental:
            if (movie) ++day.movieRentals;
            if (game) ++day.gameRentals;
            if (movie || game) day.takings += event.price.value_or(0);
            break;
        case HistoryAction::giveBack:
            if (movie) ++day.movieReturns;
            if (game) ++day.gameReturns;
            break;
        case HistoryAction::newMovie:
        case HistoryAction::newGame:
        case HistoryAction::newMember:
        case HistoryAction::import: {
            const std::int64_t added = event.action == HistoryAction::import ? event.records : 1;
            if (movie) day.newMovies += added;
            if (game) day.newGames += added;
            if (event.file == MEMBERS_FILE) day.newMembers += added;
            break;
        }
        case HistoryAction::change:
        case HistoryAction::deleteMembers:
        case HistoryAction::repair:
            break;
    }
}

}  // namespace

// Callers can test the bounds of a period with this; shopReport compares them as text and does not
// check them itself.
bool isReportDate(const std::string& text) {
    return text.size() == 10 && dateOf(text).has_value();
}

ShopReport shopReport(const ReportPeriod& period, const HistoryLines& lines,
                      const MemberNames& memberName,
                      const std::function<void(std::int64_t, const std::string&)>& problem) {
    std::map<std::string, DayFigures> days;
    Tallies movies;
    Tallies games;
    Tallies members;
    // Entries come day after day: the day of the one before is looked up only once.
    DayFigures* lastDay = nullptr;
    std::string lastDayName;
    readHistoryEvents(
        lines,
        [&](const HistoryEvent& event) {
            if (event.day.empty()) return;
            if (period.from && event.day < *period.from) return;
            if (period.to && event.day > *period.to) return;
            if (lastDay == nullptr || event.day != lastDayName) {
                lastDay = &days[event.day];
                lastDayName = event.day;
            }
            count(*lastDay, event);
            if (event.action != HistoryAction::rental || !event.code) return;
            // By the record's code, which stays when a record before it is taken out of the
            // file; the latest entry names it as it was last rented.
            auto tally = [&](Tallies& into) {
                Tally& counted = into.of(*event.code);
                counted.code = *event.code;
                if (!event.title.empty()) counted.name = event.title;
                ++counted.rentals;
            };
            if (event.file == MOVIES_FILE) {
                tally(movies);
                if (event.renterCode) {
                    Tally& member = members.of(*event.renterCode);
                    member.code = *event.renterCode;
                    ++member.rentals;
                }
            } else if (event.file == GAMES_FILE) {
                tally(games);
            }
        },
        problem);

    ShopReport report;
    putDays(days, report);
    report.topMovies = topTen(movies);
    report.topGames = topTen(games);
    // Only the ten ranked are named: the names are looked up for them alone.
    report.topMembers = topTen(members);
    for (RentalCount& member : report.topMembers)
        member.name = printableUtf8(memberName(member.code));
    return report;
}

ShopReport addedUp(const std::vector<NamedReport>& shops) {
    std::map<std::string, DayFigures> days;
    for (const NamedReport& shop : shops) {
        for (const DayFigures& day : shop.report.days)
            add(days[day.day], day);
    }
    ShopReport chain;
    // The days between the shops' own spans too, as a shop's report lists its quiet days.
    putDays(days, chain);
    auto ranking = [&](std::vector<RentalCount> ShopReport::*top) {
        std::vector<RentalCount> all;
        for (const NamedReport& shop : shops) {
            for (RentalCount counted : shop.report.*top) {
                counted.shop = shop.shop;
                all.push_back(std::move(counted));
            }
        }
        std::stable_sort(all.begin(), all.end(), [](const RentalCount& a, const RentalCount& b) {
            return a.rentals > b.rentals;
        });
        if (all.size() > 10) all.resize(10);
        return all;
    };
    chain.topMovies = ranking(&ShopReport::topMovies);
    chain.topGames = ranking(&ShopReport::topGames);
    chain.topMembers = ranking(&ShopReport::topMembers);
    return chain;
}

ShopReport shopReport(const ReportPeriod& period,
                      const std::function<void(std::int64_t, const std::string&)>& problem) {
    // Members by the names the members file gives their codes now.
    const MemberDirectory directory = readMemberDirectory();
    const MemberNames memberName = [&](std::int64_t code) -> std::string {
        if (code < std::numeric_limits<std::int32_t>::min() ||
            code > std::numeric_limits<std::int32_t>::max()) {
            return {};
        }
        const auto found = directory.find(static_cast<std::int32_t>(code));
        return found == directory.end() ? std::string() : found->second.name;
    };
    return shopReport(period, shopHistoryLines(), memberName, problem);
}

}  // namespace merlanto
