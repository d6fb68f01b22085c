// A shelf of the customers' catalogue: the movies or the games as they may be shown outside the
// counter, searched by the words they hold, in the catalogue's order (by title, whatever the case
// and the accents). A shelf is never changed once built, so any number of threads may search it
// at once. What a rental or a return changes (an item's availability) is kept apart from the
// rest, so a shelf whose records changed only so shares everything else with the shelf before.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "reading/catalogue_source.h"

namespace merlanto {

class CatalogueShelf {
  public:
    // The items in the order they were recorded (a file's, a database's): equal titles keep it.
    explicit CatalogueShelf(ItemKind kind, std::vector<CatalogueItem> items = {});

    ItemKind kind() const;
    std::size_t size() const;
    CataloguePage find(const CatalogueQuery& query) const;
    // genres: the most common ones (at most 100); consoles: every console (at most 100, the most
    // common); shops: every shop of the items. Each in order, as its first item writes it.
    const std::vector<std::string>& choices(CatalogueChoice which) const;

    // The record reading's side (catalogue_files.cpp): the key of each item's shown fields, in
    // the recorded order, and this shelf with another availability of its items.
    CatalogueShelf(ItemKind kind, std::vector<CatalogueItem> items,
                   std::vector<std::uint64_t> recordKeys);
    bool showsRecords(const std::vector<std::uint64_t>& recordKeys) const;
    CatalogueShelf withAvailability(const std::vector<bool>& availableByRecord) const;

  private:
    struct Body;
    CatalogueShelf(std::shared_ptr<const Body> body, std::vector<std::uint64_t> available);

    std::shared_ptr<const Body> body_;
    std::vector<std::uint64_t> available_;  // one bit per item, in the shelf's order
};

// The shelf as "nuevas.mto" (movies) or "juegos.mto" (games) holds it now. Given the shelf read
// before, and when only rentals and returns changed the file since, the new shelf shares all but
// the availability with it. A file that cannot be read is the I/O-error stop (RuntimeError).
CatalogueShelf readShelf(ItemKind kind, const CatalogueShelf* before = nullptr);

}  // namespace merlanto
