// What the shop did, day by day, as the history tells it: rentals and returns of movies and
// games, the takings (the price each record had when it was rented, in the shop's own units),
// the records added, and the movies, games and members rented most.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "reading/history_events.h"

namespace merlanto {

struct DayFigures {
    std::string day;  // "2026-03-02", the counter's own date; "" for the total
    std::int64_t movieRentals = 0;
    std::int64_t gameRentals = 0;
    std::int64_t movieReturns = 0;
    std::int64_t gameReturns = 0;
    std::int64_t takings = 0;
    std::int64_t newMembers = 0;
    std::int64_t newMovies = 0;
    std::int64_t newGames = 0;
};

// A movie, game or member (by its code) and how many rentals it had in the period.
struct RentalCount {
    std::int64_t code = 0;
    std::string name;  // "" when it is not known
    std::int64_t rentals = 0;
    std::string shop{};  // the chain's shop it was rented at; empty for one shop
};

struct ShopReport {
    // Every day from the first to the last with an entry (within the period), those without
    // one included, so a chart of them keeps its time scale.
    std::vector<DayFigures> days;
    DayFigures total;
    // At most ten each, most rentals first; at equal counts, lower codes first.
    std::vector<RentalCount> topMovies;
    std::vector<RentalCount> topGames;
    std::vector<RentalCount> topMembers;
};

// Dates as "YYYY-MM-DD", both ends included; no end is no limit. Entries without a readable
// time are in no period and not counted. Lines of the history that are no entry go to
// problem(line, why).
struct ReportPeriod {
    std::optional<std::string> from{};
    std::optional<std::string> to{};
};

// Whether a text is a real date "YYYY-MM-DD".
bool isReportDate(const std::string& text);

// Who a member's code names now ("" when nobody), for the ranking of members.
using MemberNames = std::function<std::string(std::int64_t code)>;

// The report of the history's lines, wherever they come from; movies and games are told apart
// by their codes, as the lines hold them.
ShopReport shopReport(const ReportPeriod& period, const HistoryLines& lines,
                      const MemberNames& memberName,
                      const std::function<void(std::int64_t, const std::string&)>& problem);

// One shop of a chain and its report.
struct NamedReport {
    std::string shop;
    ShopReport report;
};

// The shops' reports added up, as the chain's: every day from the first to the last of any of
// them, each the sum of the shops' figures; the total, their sum; and the ten rented most of all
// the shops (each shop's ten first hold every one of them), each with its shop.
ShopReport addedUp(const std::vector<NamedReport>& shops);

// The report of the shop in the current folder: its merlanto.log, and its members file for the
// members' names.
ShopReport shopReport(const ReportPeriod& period,
                      const std::function<void(std::int64_t, const std::string&)>& problem);

}  // namespace merlanto
