// The shop's catalogue for customers: the movies and games as they may be shown outside the
// counter (no renter, no return date, nothing of the members), each shelf one immutable value
// built from its record file and searched by the words it holds. A shelf is never changed once
// built, so any number of threads may search it at once.
#pragma once

#include <cstddef>
#include <cstdint>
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
    bool available = false;
};

struct CatalogueGame {
    std::string name;
    std::string console;
    std::int32_t price = 0;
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
    std::int64_t pages = 1;          // at least 1, also when nothing answers
    std::vector<const Item*> items;  // this page's, in the shelf's order; none past the last page
};

// The items in the catalogue's order (by title, as folded for the search), with an index of
// their words.
template <class Item>
class Shelf {
  public:
    explicit Shelf(std::vector<Item> items);

    CataloguePage<Item> find(const CatalogueQuery& query) const;
    // The genres to offer in a filter: the most common ones (at most 100), in order; empty for
    // games.
    const std::vector<std::string>& genres() const { return genres_; }
    std::size_t size() const { return items_.size(); }

  private:
    std::vector<Item> items_;
    std::vector<std::string> genreKeys_;  // folded, one per item; empty for games
    std::vector<std::string> genres_;
    // The words of all items, sorted, and for each the items (in order) that hold it.
    std::vector<std::string> words_;
    std::vector<std::uint32_t> postingStarts_;  // words_.size() + 1 offsets into postings_
    std::vector<std::uint32_t> postings_;
};

using MovieShelf = Shelf<CatalogueMovie>;
using GameShelf = Shelf<CatalogueGame>;

// The shelves as "nuevas.mto" and "juegos.mto" hold them now.
MovieShelf readMovieShelf();
GameShelf readGameShelf();

}  // namespace merlanto
