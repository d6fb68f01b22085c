// One shop's catalogue, read from its record files in the current folder: a catalogue source
// (catalogue_source.h) whose views hold a shelf of movies and one of games. A refresh looks at the
// files' stamps and reads again only a shelf whose file changed; a shelf whose records changed only
// in their availability shares everything else with the shelf before. The first reading leaves the
// words of its shelves to be indexed on threads of its own once it is done, so that the catalogue
// shows its pages sooner: a search asked meanwhile waits for the words it needs.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "reading/catalogue.h"
#include "reading/catalogue_source.h"
#include "reading/file_stamp.h"

namespace merlanto {

// The time a file's stamp is judged by (isSettled): the system's, or a test's own.
using WallClock = std::function<std::chrono::system_clock::time_point()>;

class ShopCatalogueView final : public CatalogueView {
  public:
    std::uint64_t version() const override { return version_; }
    CataloguePage find(ItemKind kind, const CatalogueQuery& query) const override;
    const std::vector<std::string>& choices(CatalogueChoice which) const override;

    const std::shared_ptr<const CatalogueShelf>& shelf(ItemKind kind) const;

  private:
    friend class ShopCatalogue;

    struct ReadShelf {
        std::shared_ptr<const CatalogueShelf> shelf;
        // What the shelf was read from, and whether that stamp could be trusted (file_stamp.h).
        FileStamp stamp;
        bool settled = true;
    };

    std::uint64_t version_ = 0;
    ReadShelf movies_;
    ReadShelf games_;
};

class ShopCatalogue final : public CatalogueSource {
  public:
    // Reads both shelves; a file that cannot be read is the I/O-error stop (RuntimeError).
    explicit ShopCatalogue(WallClock clock = std::chrono::system_clock::now);

    std::shared_ptr<const CatalogueView> current() const override;
    // Reads again the shelf whose file changed since it was read, and the one read in the same
    // instant as a write once that instant is past.
    bool refresh() override;

    std::shared_ptr<const ShopCatalogueView> currentShop() const;

  private:
    void readAgain(ShopCatalogueView::ReadShelf& read, ItemKind kind, WordIndex words) const;
    void replace(std::shared_ptr<const ShopCatalogueView> next);

    const WallClock clock_;
    // Held only to copy or swap the pointer. A lock that sleeps, not one that spins: with many
    // more request threads than cores, a spinning reader could hold a core while the thread it
    // waits for has none.
    mutable std::mutex currentMutex_;
    std::shared_ptr<const ShopCatalogueView> current_;
    // Indexes the first shelves' words; asked to stop, and joined, first when the catalogue ends.
    std::jthread wordsLater_;
};

}  // namespace merlanto
