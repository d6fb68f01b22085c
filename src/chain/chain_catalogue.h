// The chain's catalogue for customers, read from the chain's database: a catalogue source
// (reading/catalogue_source.h) whose views hold every published shop's movies and games, each
// title once, with the shops that have it and whether it is in at each. It listens on the channel
// every publication notifies ("merlanto_published"), and a refresh then reads only the rows the
// new publications wrote. The database being away keeps the last view; the connection is made
// again at the next refresh.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "reading/catalogue.h"
#include "reading/catalogue_source.h"

namespace merlanto {

class Database;

class ChainCatalogueView final : public CatalogueView {
  public:
    ChainCatalogueView(std::uint64_t version, std::shared_ptr<const CatalogueShelf> movies,
                       std::shared_ptr<const CatalogueShelf> games, std::vector<std::string> shops);

    std::uint64_t version() const override { return version_; }
    CataloguePage find(ItemKind kind, const CatalogueQuery& query) const override;
    const std::vector<std::string>& choices(CatalogueChoice which) const override;

  private:
    std::uint64_t version_;
    std::shared_ptr<const CatalogueShelf> movies_;
    std::shared_ptr<const CatalogueShelf> games_;
    std::vector<std::string> shops_;
};

// Ends each value of a packed record: no shown text holds a control character.
inline constexpr char kValueEnd = '\x1f';

// One record of a shop as the catalogue keeps it between publications: its shown values, packed,
// and what the chain's grouping asks of it.
struct ChainRecord {
    std::string values;    // the kind's field values, each ended by kValueEnd
    std::string titleKey;  // the same at every shop for the same title (titleKey in the .cpp)
    std::string code;      // the record's code, as the item's code at its shop
    std::uint64_t shownHash = 0;  // of the values and the code, to tell a change
    // The title's place in the shelf built last, valid while `placeOf` is that shelf's (0: none).
    std::uint64_t placeOf = 0;
    std::size_t place = 0;
    bool present = false;
    bool available = false;
};

class ChainCatalogue final : public CatalogueSource {
  public:
    // Connects and reads every shop (DatabaseFailure when it cannot).
    explicit ChainCatalogue(std::string address);
    ~ChainCatalogue() override;
    ChainCatalogue(const ChainCatalogue&) = delete;
    ChainCatalogue& operator=(const ChainCatalogue&) = delete;

    std::shared_ptr<const CatalogueView> current() const override;
    // Reads what the publications since the last refresh wrote, when any came (a notification,
    // or a look at the shops every few seconds in case one was missed).
    bool refresh() override;

    // How many shops it shows.
    std::size_t shops() const { return shops_.size(); }

  private:
    struct Shop {
        std::int64_t id = 0;
        std::string name;
        std::int64_t serial = -1;  // the publication it has been read up to
        std::vector<ChainRecord> movies;
        std::vector<ChainRecord> games;
    };

    // A shelf as built last: the place of each title in it, which a rebuild keeps, so that a
    // change rebuilds only the segments of the titles it touched.
    struct Built {
        std::shared_ptr<const CatalogueShelf> shelf;
        std::vector<std::string> order;  // each title's key, in the shelf's recorded order
        std::unordered_map<std::string, std::size_t> placeOf;
        // Tells this order of places from every other one (the records' placeOf).
        std::uint64_t places = 0;
    };

    void connect();
    // Reads the shops whose publications are newer than what was read of them; true when any.
    bool readNewPublications();
    void rebuild();
    std::shared_ptr<const CatalogueShelf> shelfOf(ItemKind kind, Built& built);

    std::string address_;
    std::unique_ptr<Database> database_;
    std::vector<Shop> shops_;  // by name
    std::chrono::steady_clock::time_point lastLook_;
    Built movies_;
    Built games_;
    std::uint64_t version_ = 0;
    std::uint64_t placesMade_ = 0;
    mutable std::mutex currentMutex_;
    std::shared_ptr<const ChainCatalogueView> current_;
};

}  // namespace merlanto
