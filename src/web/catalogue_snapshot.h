// The catalogue as the server's threads share it: one immutable snapshot of both shelves, handed
// out as a shared pointer to const, and replaced whole (never changed) when a record file
// changes. Only the refresher writes; every request reads whichever snapshot is current when it
// begins, and keeps it alive for as long as it needs it.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "reading/catalogue.h"
#include "reading/file_stamp.h"

namespace merlanto {

struct CatalogueSnapshot {
    std::shared_ptr<const MovieShelf> movies;
    std::shared_ptr<const GameShelf> games;
    // Counts the snapshots of this server, so an answer's tag changes with the shelves.
    std::uint64_t generation = 0;
    // What each shelf was read from, and whether that stamp could be trusted (file_stamp.h).
    FileStamp movieStamp;
    FileStamp gameStamp;
    bool moviesSettled = true;
    bool gamesSettled = true;
    // The shelves' first pages without a question ("/" and "/games"), where every customer
    // lands: built once with the snapshot rather than for each visit. Empty when not built.
    std::string moviesFirstPage;
    std::string gamesFirstPage;
};

class CatalogueShelves {
  public:
    // Reads both shelves; a file that cannot be read is the I/O-error stop (RuntimeError).
    CatalogueShelves();

    std::shared_ptr<const CatalogueSnapshot> current() const;

    // Reads again the shelf whose file changed since it was read, and the one read in the same
    // instant as a write once that instant is past; true when a new snapshot replaced the
    // current one. A file that cannot be read is the stop, and the current snapshot stays.
    bool refresh();

  private:
    void replace(std::shared_ptr<const CatalogueSnapshot> next);

    // Held only to copy or swap the pointer. A lock that sleeps, not one that spins: with many
    // more request threads than cores, a spinning reader could hold a core while the thread it
    // waits for has none.
    mutable std::mutex currentMutex_;
    std::shared_ptr<const CatalogueSnapshot> current_;
};

}  // namespace merlanto
