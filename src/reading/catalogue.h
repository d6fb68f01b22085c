// The shop's catalogue for customers: the movies and games as they may be shown outside the
// counter (no renter, no return date, nothing of the members), each shelf one immutable value
// built from its record file and searched by the words it holds. A shelf is never changed once
// built, so any number of threads may search it at once. What a rental or a return changes (an
// item's availability) is kept apart from the rest, so a shelf whose records changed only so
// shares everything else with the shelf before.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace merlanto {

// Texts in UTF-8 without control characters.
struct CatalogueMovie {
    std::string title;
    std::string genre;
    std::string duration;
    std::string director;
    std::string cast;
    std::string rating;  // the rating's words; "" for a rating outside 1 to 4
    std::int32_t year = 0;
    std::int32_t price = 0;
};

struct CatalogueGame {
    std::string name;
    std::string console;
    std::int32_t price = 0;
};

// An item as it comes to a shelf, and as a page shows it: with whether it is in the shop now.
template <class Item>
struct OnShelf {
    Item item;
    bool available = false;
};

template <class Item>
struct ShelfEntry {
    const Item* item = nullptr;
    bool available = false;
};

// What a customer asks for. Every word must begin a word of the movie's title, director or
// cast (a game's name or console), whatever the case and the accents. The genre and the year
// narrow movies only.
struct CatalogueQuery {
    std::string words{};
    std::string genre{};
    std::optional<std::int32_t> year{};
    bool availableOnly = false;
    std::int64_t page = 1;  // from 1
};

inline constexpr std::int64_t CATALOGUE_PAGE_SIZE = 50;

template <class Item>
struct CataloguePage {
    std::int64_t total = 0;  // items that answer the query, on every page
    std::int64_t page = 1;
    std::int64_t pages = 1;               // at least 1, also when nothing answers
    std::vector<ShelfEntry<Item>> items;  // this page's, in the shelf's order; none past the end
};

// The items in the catalogue's order (by title, as folded for the search), with an index of
// their words.
template <class Item>
class Shelf {
  public:
    // The items in the file's order; `recordKeys` tells each record's shown fields apart (see
    // readMovieShelf), empty when the items come from nowhere else.
    explicit Shelf(std::vector<OnShelf<Item>> items, std::vector<std::uint64_t> recordKeys = {});

    CataloguePage<Item> find(const CatalogueQuery& query) const;
    // The genres to offer in a filter: the most common ones (at most 100), in order; empty for
    // games.
    const std::vector<std::string>& genres() const;
    std::size_t size() const;

    // Whether records with these keys, in this order, show as this shelf's items do.
    bool showsRecords(const std::vector<std::uint64_t>& recordKeys) const;
    // This shelf with another availability of its items, given in the file's order; all else is
    // shared with this one.
    Shelf withAvailability(const std::vector<bool>& availableByRecord) const;

  private:
    struct Body;
    Shelf(std::shared_ptr<const Body> body, std::vector<std::uint64_t> available);

    std::shared_ptr<const Body> body_;
    std::vector<std::uint64_t> available_;  // one bit per item, in the shelf's order
};

using MovieShelf = Shelf<CatalogueMovie>;
using GameShelf = Shelf<CatalogueGame>;

// The shelves as "nuevas.mto" and "juegos.mto" hold them now. Given the shelf read before, and
// when only rentals and returns changed the file since, the new shelf shares all but the
// availability with it, and costs one quick pass over the file.
MovieShelf readMovieShelf(const MovieShelf* before = nullptr);
GameShelf readGameShelf(const GameShelf* before = nullptr);

}  // namespace merlanto
