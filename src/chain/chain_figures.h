// What the chain's figures read from the database, shop by shop, in the shapes the one-shop
// readers take (reading/): a shop's current history as lines numbered as in its merlanto.log, its
// members as the counter finds them by code, and its records rented out now. The report and the
// overdue list are then the same computations as a shop's own, fed from here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "reading/history_events.h"
#include "reading/overdue_rentals.h"
#include "reading/shop_records.h"

namespace merlanto {

class Database;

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

// The shop's records rented out now, in file order (movies first), each with its renter from
// `members`; the time of each rental is for the history to tell.
std::vector<OutRental> chainRecordsOut(Database& database, const ChainShop& shop,
                                       const MemberDirectory& members);

}  // namespace merlanto
