// The customers' catalogue as the server sees it, whatever holds it: one shop's record files or a
// chain's shared database. A source hands out views; a view is one consistent, immutable state of
// the catalogue that any number of threads may ask at once, and that whoever holds it keeps alive.
// The server asks the source now and then whether something changed (refresh); a new view then
// replaces the current one, and its version tells every answer built from it apart.
//
// Nothing of the members, no renter and no return date is in an item: a source never puts them
// there, so no page or answer can show them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reading/catalogue_fields.h"

namespace merlanto {

inline constexpr std::int64_t CATALOGUE_PAGE_SIZE = 50;

// One shop of a chain that has the item: whether it is in there now, and its code there.
struct ShopCopy {
    std::string shop;
    bool available = false;
    std::string code;

    bool operator==(const ShopCopy&) const = default;
};

struct CatalogueItem {
    ItemKind kind = ItemKind::movie;
    // One value per field of fieldsOf(kind), in UTF-8 without control characters; a number in
    // decimal; "" for a field the item leaves empty.
    std::vector<std::string> values;
    // In the shop now; in a chain, in at one of its shops at least (or at the shop the query
    // names).
    bool available = false;
    // The chain's shops that have it, in the order of their names; empty for one shop.
    std::vector<ShopCopy> shops;

    const std::string& value(MovieField field) const { return values.at(fieldIndex(field)); }
    const std::string& value(GameField field) const { return values.at(fieldIndex(field)); }
};

enum class CatalogueOrder : std::uint8_t {
    title,           // by title, whatever the case and the accents
    newest,          // movies: the latest year first, then by title
    availableFirst,  // those in the shop first, each part by title
};

// What a customer asks for. Every word of `words` must begin a word of one of the item's searched
// fields, whatever the case and the accents. The other fields narrow: compared as folded texts
// (foldedText in search_words.h), an empty one is no filter.
struct CatalogueQuery {
    std::string words{};
    std::string genre{};                 // movies
    std::optional<std::int32_t> year{};  // movies
    std::string console{};               // games
    std::string shop{};                  // a chain: only what this shop has
    bool availableOnly = false;          // in now (at `shop` when one is named)
    CatalogueOrder order = CatalogueOrder::title;
    std::int64_t page = 1;  // from 1; a page past the last is the last
};

struct CataloguePage {
    std::int64_t total = 0;            // the items that answer the query, on every page
    std::int64_t page = 1;             // the page these items are: the one asked for, or the last
    std::int64_t pages = 1;            // at least 1, also when nothing answers
    std::vector<CatalogueItem> items;  // at most CATALOGUE_PAGE_SIZE, in the query's order
};

// The lists a page offers to choose from.
enum class CatalogueChoice : std::uint8_t {
    genres,    // the movies' most common genres, in order
    consoles,  // the games' consoles, in order
    shops,     // a chain's shops, in order; empty for one shop
};

class CatalogueView {
  public:
    virtual ~CatalogueView() = default;

    // Differs from the version of every other view of the same source, so a page's tag (its
    // ETag) changes with what it shows.
    virtual std::uint64_t version() const = 0;
    virtual CataloguePage find(ItemKind kind, const CatalogueQuery& query) const = 0;
    virtual const std::vector<std::string>& choices(CatalogueChoice which) const = 0;
};

class CatalogueSource {
  public:
    virtual ~CatalogueSource() = default;

    // The latest view; never null.
    virtual std::shared_ptr<const CatalogueView> current() const = 0;
    // Looks whether what the catalogue shows changed since the current view was made and, when
    // it did, makes the new current view: true then. Called from one thread at a time. A failure
    // to read is thrown (RuntimeError for a shop's file, a std::exception otherwise), and the
    // current view stays.
    virtual bool refresh() = 0;
};

}  // namespace merlanto
