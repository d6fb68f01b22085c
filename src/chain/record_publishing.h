// One record file of the shop brought up to date in the database, inside the publisher's
// transaction: the records that changed since the last publication (found by the block digests),
// the records added, and those the file no longer has. The file is read as a counter reads it,
// block by block under the short shared lock, and no lock is held while the database works.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "chain/block_digests.h"

namespace merlanto {

class Database;

// A record file became shorter while it was being published (its members deleted, a repair):
// the publication is given up and made again.
struct ShopChangedWhileRead : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What the database holds of a record file.
struct PublishedFile {
    bool known = false;  // the database has a row for it
    bool present = false;
    std::int64_t records = 0;
    BlockDigests digests;
};

struct FilePublication {
    std::int64_t written = 0;  // records sent, new or changed
    std::int64_t removed = 0;  // records the file no longer has
    bool presenceChanged = false;
    // What the file holds after its last whole record and is not published: a torn write's
    // bytes, and what an import that died half-way left.
    std::int64_t fragmentBytes = 0;
    std::int64_t unfinishedImportBytes = 0;
    bool changed() const { return written > 0 || removed > 0 || presenceChanged; }
};

// The database's rows of the shop's record files, by file name.
PublishedFile publishedFile(Database& database, std::int64_t shopId, std::string_view fileName);

// Brings the file's records up to date; `publication` marks the rows written.
template <class Record>
FilePublication publishRecordFile(Database& database, std::int64_t shopId, std::int64_t publication,
                                  const PublishedFile& before);

}  // namespace merlanto
