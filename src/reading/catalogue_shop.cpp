#include "reading/catalogue_shop.h"

#include <malloc.h>

#include <exception>
#include <utility>
#include <vector>

#include "store/file_steps.h"

namespace merlanto {

namespace {

// What a reading built and dropped (its records, the words while they were sorted, a view no
// longer current) goes back to the system, so a re-read costs memory only while it runs.
void giveMemoryBack() {
    ::malloc_trim(0);
}

std::string_view fileOf(ItemKind kind) {
    return kind == ItemKind::movie ? MOVIES_FILE : GAMES_FILE;
}

}  // namespace

CataloguePage ShopCatalogueView::find(ItemKind kind, const CatalogueQuery& query) const {
    return shelf(kind)->find(query);
}

const std::vector<std::string>& ShopCatalogueView::choices(CatalogueChoice which) const {
    return shelf(which == CatalogueChoice::consoles ? ItemKind::game : ItemKind::movie)
        ->choices(which);
}

const std::shared_ptr<const CatalogueShelf>& ShopCatalogueView::shelf(ItemKind kind) const {
    return kind == ItemKind::movie ? movies_.shelf : games_.shelf;
}

ShopCatalogue::ShopCatalogue(WallClock clock) : clock_(std::move(clock)) {
    auto first = std::make_shared<ShopCatalogueView>();
    readAgain(first->movies_, ItemKind::movie, WordIndex::later);
    readAgain(first->games_, ItemKind::game, WordIndex::later);
    std::vector<std::shared_ptr<const CatalogueShelf>> shelves = {first->movies_.shelf,
                                                                  first->games_.shelf};
    replace(std::move(first));
    giveMemoryBack();
    wordsLater_ = std::jthread([shelves = std::move(shelves)](const std::stop_token& stop) {
        try {
            for (const std::shared_ptr<const CatalogueShelf>& shelf : shelves)
                shelf->buildWords(stop);
        } catch (const std::exception&) {
            // Out of memory: a segment left without its words builds them at the first search
            // that needs them, whose answer then tells of the failure.
        }
        giveMemoryBack();
    });
}

// The stamp is taken before the file is read: a write during the read then shows as a change at
// the next refresh, and is read then. The shelf read before, when there is one, spares a whole
// new shelf after a rental.
void ShopCatalogue::readAgain(ShopCatalogueView::ReadShelf& read, ItemKind kind,
                              WordIndex words) const {
    read.stamp = stampOf(fileOf(kind));
    read.settled = isSettled(read.stamp, clock_());
    read.shelf = std::make_shared<const CatalogueShelf>(
        readShelf(kind, read.shelf.get(), SEGMENT_ITEMS, words));
}

std::shared_ptr<const CatalogueView> ShopCatalogue::current() const {
    return currentShop();
}

std::shared_ptr<const ShopCatalogueView> ShopCatalogue::currentShop() const {
    const std::lock_guard<std::mutex> lock(currentMutex_);
    return current_;
}

void ShopCatalogue::replace(std::shared_ptr<const ShopCatalogueView> next) {
    std::shared_ptr<const ShopCatalogueView> old;
    {
        const std::lock_guard<std::mutex> lock(currentMutex_);
        old = std::exchange(current_, std::move(next));
    }
    // The view before goes (if no request holds it) outside the lock.
}

bool ShopCatalogue::refresh() {
    std::shared_ptr<const ShopCatalogueView> old = currentShop();
    const auto now = clock_();
    // A shelf read in the same instant as a write is read once more when that instant is past.
    auto changed = [&](const ShopCatalogueView::ReadShelf& read, ItemKind kind) {
        return stampOf(fileOf(kind)) != read.stamp || (!read.settled && isSettled(read.stamp, now));
    };
    const bool moviesChanged = changed(old->movies_, ItemKind::movie);
    const bool gamesChanged = changed(old->games_, ItemKind::game);
    if (!moviesChanged && !gamesChanged) return false;
    auto next = std::make_shared<ShopCatalogueView>(*old);
    ++next->version_;
    if (moviesChanged) readAgain(next->movies_, ItemKind::movie, WordIndex::now);
    if (gamesChanged) readAgain(next->games_, ItemKind::game, WordIndex::now);
    replace(std::move(next));
    old.reset();
    giveMemoryBack();
    return true;
}

}  // namespace merlanto
