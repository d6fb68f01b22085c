// A shop rebuilt from the chain's database into the current folder, which must hold none of a
// shop's files: its three record files and its history exactly as last published, byte for byte
// (a file the folder did not have when it was published is not made). Everything is read in one
// snapshot of the database and written under names of its own first; only when all of it is
// written are the files renamed into place, so a restore that fails leaves nothing behind.
#pragma once

#include <cstdint>
#include <string>

namespace merlanto {

class Database;

struct RestoreReport {
    std::string shop;
    std::int64_t movies = 0;
    std::int64_t games = 0;
    std::int64_t members = 0;
    std::int64_t historyLines = 0;
    bool historyPresent = false;
    std::string publishedAt;  // as the database writes the time
};

// The shop files of the current folder, if it holds any ("nuevas.mto, merlanto.log"); empty when
// it holds none.
std::string shopFilesPresent();

// ChainRefusal when the folder holds shop files or the database has no such shop.
RestoreReport restoreShop(Database& database, const std::string& shop);

}  // namespace merlanto
