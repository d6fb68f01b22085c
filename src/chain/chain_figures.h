// The chain's figures from the database, shop by shop: each shop's current history as lines
// numbered as in its merlanto.log, its members as the counter finds them by code, and its records
// rented out now, fed to the same computations as a shop's own report and overdue list
// (reading/), so that the chain's figures are the shops' own.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "reading/history_events.h"
#include "reading/overdue_rentals.h"
#include "reading/shop_records.h"
#include "reading/shop_report.h"

namespace merlanto {

class Database;

// What a subcommand asks of the chain: its database's address, and the shops named (none: all).
struct ChainAsked {
    std::string address;
    std::vector<std::string> shops;
};

struct ChainShop {
    std::int64_t id = 0;
    std::string name;
    std::int64_t history = 1;  // its current history
};

// Every published shop in the order of their names, or only those `named` (each once, in that
// order); a ChainRefusal names one the database does not have.
std::vector<ChainShop> chainShops(Database& database, const std::vector<std::string>& named);

// The shop's current history, line by line as published, its unfinished last line (if any)
// last, as the shop's own reading of merlanto.log gives them. The database must stay connected
// while the lines are read.
HistoryLines chainHistoryLines(Database& database, const ChainShop& shop);

// The shop's members by code: the first member of each code in the file's order.
MemberDirectory chainMembers(Database& database, const ChainShop& shop);

// A line of a shop's history that is no entry: the shop, the line's number and why.
using ChainProblem =
    std::function<void(const std::string& shop, std::int64_t line, const std::string& why)>;

// Each shop's own report, from its published history and members.
std::vector<NamedReport> chainReports(Database& database, const std::vector<ChainShop>& shops,
                                      const ReportPeriod& period, const ChainProblem& problem);

// Each shop's records rented out now, with their times from the shop's history and their
// shop, longest out first over the whole chain.
std::vector<OutRental> chainRentalsOut(Database& database, const std::vector<ChainShop>& shops,
                                       std::chrono::sys_seconds now, const ChainProblem& problem);

}  // namespace merlanto
