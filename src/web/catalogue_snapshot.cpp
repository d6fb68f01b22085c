#include "web/catalogue_snapshot.h"

#include <utility>

#include "store/file_steps.h"
#include "web/catalogue_pages.h"

namespace merlanto {

namespace {

// The stamp is taken before the file is read: a write during the read then shows as a change at
// the next refresh, and is read then.
// The shelf read before, when there is one, spares a whole new shelf after a rental.
template <class Shelf, class Read>
void readShelf(std::shared_ptr<const Shelf>& shelf, FileStamp& stamp, bool& settled,
               std::string_view fileName, Read&& read) {
    stamp = stampOf(fileName);
    settled = isSettled(stamp, std::chrono::system_clock::now());
    shelf = std::make_shared<const Shelf>(read(shelf.get()));
}

void buildFirstPages(CatalogueSnapshot& snapshot) {
    snapshot.moviesFirstPage = moviesPage(*snapshot.movies, {}, snapshot.movies->find({}));
    snapshot.gamesFirstPage = gamesPage({}, snapshot.games->find({}));
}

}  // namespace

CatalogueShelves::CatalogueShelves() {
    auto first = std::make_shared<CatalogueSnapshot>();
    readShelf(first->movies, first->movieStamp, first->moviesSettled, MOVIES_FILE, readMovieShelf);
    readShelf(first->games, first->gameStamp, first->gamesSettled, GAMES_FILE, readGameShelf);
    buildFirstPages(*first);
    replace(std::move(first));
}

std::shared_ptr<const CatalogueSnapshot> CatalogueShelves::current() const {
    const std::lock_guard<std::mutex> lock(currentMutex_);
    return current_;
}

void CatalogueShelves::replace(std::shared_ptr<const CatalogueSnapshot> next) {
    std::shared_ptr<const CatalogueSnapshot> old;
    {
        const std::lock_guard<std::mutex> lock(currentMutex_);
        old = std::exchange(current_, std::move(next));
    }
    // The snapshot before goes (if no request holds it) outside the lock.
}

bool CatalogueShelves::refresh() {
    const std::shared_ptr<const CatalogueSnapshot> old = current();
    const auto now = std::chrono::system_clock::now();
    // A shelf read in the same instant as a write is read once more when that instant is past.
    auto changed = [&](std::string_view fileName, const FileStamp& stamp, bool settled) {
        return stampOf(fileName) != stamp || (!settled && isSettled(stamp, now));
    };
    const bool moviesChanged = changed(MOVIES_FILE, old->movieStamp, old->moviesSettled);
    const bool gamesChanged = changed(GAMES_FILE, old->gameStamp, old->gamesSettled);
    if (!moviesChanged && !gamesChanged) return false;
    auto next = std::make_shared<CatalogueSnapshot>(*old);
    ++next->generation;
    if (moviesChanged) {
        readShelf(next->movies, next->movieStamp, next->moviesSettled, MOVIES_FILE, readMovieShelf);
    }
    if (gamesChanged) {
        readShelf(next->games, next->gameStamp, next->gamesSettled, GAMES_FILE, readGameShelf);
    }
    buildFirstPages(*next);
    replace(std::move(next));
    return true;
}

}  // namespace merlanto
