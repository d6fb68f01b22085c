/*
 * Builds a sorted shelf of movies or games and answers customers' queries from it with sets of
 * bits. The constructor orders the items by folded title, and an item's place in that order is its
 * bit number in the word, genre and year indexes and in the availability. A search starts with
 * every bit set, keeps those common to each condition, then counts the rest and picks out one
 * page. Shelves that differ only in availability share one Body, which is not changed once a shelf
 * holds it.
 */
#include "reading/catalogue.h"

#include <algorithm>
#include <bit>
#include <numeric>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "reading/item_index.h"
#include "reading/search_words.h"

namespace merlanto {

namespace {

constexpr std::size_t mostGenresOffered = 100;

using ItemsOf = std::unordered_map<std::string, std::vector<std::uint32_t>>;

std::string searchTextOf(const CatalogueMovie& movie) {
    // The blanks keep the last word of one field from running into the first word of the next.
    return movie.title + ' ' + movie.director + ' ' + movie.cast;
}
std::string searchTextOf(const CatalogueGame& game) {
    return game.name + ' ' + game.console;
}

const std::string& titleOf(const CatalogueMovie& movie) {
    return movie.title;
}
const std::string& titleOf(const CatalogueGame& game) {
    return game.name;
}

// Items are added in order, so an item that holds a key twice is seen at the list's end.
void addHolder(ItemsOf& itemsOf, std::string key, std::uint32_t item) {
    std::vector<std::uint32_t>& holders = itemsOf[std::move(key)];
    if (holders.empty() || holders.back() != item) holders.push_back(item);
}

// The genres most items have, each in the form its first item gives it, in folded order.
std::vector<std::string> offeredGenres(const std::vector<CatalogueMovie>& movies,
                                       const ItemsOf& itemsOfGenre) {
    std::vector<std::pair<std::string, std::size_t>> genres;
    for (const auto& [key, holders] : itemsOfGenre) {
        // A blank genre is not offered, since find takes an empty genre as no filter. Each holder
        // list has an item once, so its size is the number of movies.
        if (!key.empty()) genres.emplace_back(key, holders.size());
    }
    // The key breaks ties, so which genres survive the cut does not depend on the map's
    // unspecified order.
    std::sort(genres.begin(), genres.end(), [](const auto& a, const auto& b) {
        if (a.second != b.second) return a.second > b.second;
        return a.first < b.first;
    });
    if (genres.size() > mostGenresOffered) genres.resize(mostGenresOffered);
    std::sort(genres.begin(), genres.end());
    std::vector<std::string> shown;
    shown.reserve(genres.size());
    // A key exists only once it has a holder, so front() is valid; it is the genre's first movie
    // in the shelf's order.
    for (const auto& [key, count] : genres)
        shown.push_back(movies[itemsOfGenre.at(key).front()].genre);
    return shown;
}

}  // namespace

template <class Item>
struct Shelf<Item>::Body {
    std::vector<Item> items;                // in the shelf's order
    std::vector<std::uint32_t> recordOf;    // each item's record number
    std::vector<std::uint64_t> recordKeys;  // in the file's order
    ItemIndex words;                        // the folded words of the texts searched
    ItemIndex genres;                       // the folded genre (movies)
    ItemIndex years;                        // the year in decimal (movies)
    std::vector<std::string> offeredGenres;
};

template <class Item>
Shelf<Item>::Shelf(std::shared_ptr<const Body> body, std::vector<std::uint64_t> available)
    : body_(std::move(body)), available_(std::move(available)) {}

template <class Item>
Shelf<Item>::Shelf(std::vector<OnShelf<Item>> items, std::vector<std::uint64_t> recordKeys) {
    auto body = std::make_shared<Body>();
    body->recordKeys.swap(recordKeys);
    // The catalogue's order: by folded title, equal titles as the file has them.
    std::vector<std::string> sortKeys;
    sortKeys.reserve(items.size());
    for (const OnShelf<Item>& entry : items)
        sortKeys.push_back(foldedText(titleOf(entry.item)));
    body->recordOf.resize(items.size());
    std::iota(body->recordOf.begin(), body->recordOf.end(), 0);
    // Record numbers are sorted, not items, so each place can be traced back to the file: titles
    // B, A give recordOf 1, 0.
    std::stable_sort(body->recordOf.begin(), body->recordOf.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return sortKeys[a] < sortKeys[b]; });
    body->items.reserve(items.size());
    available_ = noItems(items.size());
    for (const std::uint32_t record : body->recordOf) {
        // The item is not in the list yet, so the list's size is the place it is about to take.
        if (items[record].available) setItem(available_, body->items.size());
        body->items.push_back(std::move(items[record].item));
    }

    const std::size_t count = body->items.size();
    ItemsOf itemsOfWord;
    ItemsOf itemsOfGenre;
    ItemsOf itemsOfYear;
    for (std::uint32_t i = 0; i < count; ++i) {
        const Item& item = body->items[i];
        for (std::string& word : searchWords(searchTextOf(item)))
            addHolder(itemsOfWord, std::move(word), i);
        // Games have no genre or year members, so this must be left out when compiling for them;
        // their two maps stay empty.
        if constexpr (std::is_same_v<Item, CatalogueMovie>) {
            addHolder(itemsOfGenre, foldedText(item.genre), i);
            // find must spell the year the same way, as it looks up this very text.
            addHolder(itemsOfYear, std::to_string(item.year), i);
        }
    }
    body->words = ItemIndex(itemsOfWord, count);
    body->genres = ItemIndex(itemsOfGenre, count);
    body->years = ItemIndex(itemsOfYear, count);
    if constexpr (std::is_same_v<Item, CatalogueMovie>) {
        body->offeredGenres = offeredGenres(body->items, itemsOfGenre);
    }
    body_ = std::move(body);
}

template <class Item>
const std::vector<std::string>& Shelf<Item>::genres() const {
    return body_->offeredGenres;
}

template <class Item>
std::size_t Shelf<Item>::size() const {
    return body_->items.size();
}

template <class Item>
bool Shelf<Item>::showsRecords(const std::vector<std::uint64_t>& recordKeys) const {
    // A shelf without keys has nothing to compare, so it matches nothing, not even another empty
    // list; readShelf then builds a new one.
    return !body_->recordKeys.empty() && recordKeys == body_->recordKeys;
}

template <class Item>
Shelf<Item> Shelf<Item>::withAvailability(const std::vector<bool>& availableByRecord) const {
    ItemBits available = noItems(body_->items.size());
    for (std::size_t i = 0; i < body_->items.size(); ++i) {
        // Availability comes by record and is stored by place. With recordOf 1, 0 and only record
        // 0 available, the bit set is that of place 1. A record beyond the list given counts as
        // not available.
        const std::uint32_t record = body_->recordOf[i];
        if (record < availableByRecord.size() && availableByRecord[record]) setItem(available, i);
    }
    return Shelf(body_, std::move(available));
}

template <class Item>
CataloguePage<Item> Shelf<Item>::find(const CatalogueQuery& query) const {
    const Body& body = *body_;
    ItemBits candidates = allItems(body.items.size());
    bool everything = true;
    // Conditions can only take items away, so their order does not matter and an item must meet
    // each one.
    auto narrow = [&](const ItemBits& to) {
        keepCommon(candidates, to);
        everything = false;
    };
    for (const std::string& wanted : searchWords(query.words))
        narrow(body.words.itemsWith(wanted, true));
    if (query.availableOnly) narrow(available_);
    if constexpr (std::is_same_v<Item, CatalogueMovie>) {
        if (const std::string genre = foldedText(query.genre); !genre.empty()) {
            narrow(body.genres.itemsWith(genre, false));
        }
        // The year is tested for presence, not value, so a year of 0 still narrows.
        if (query.year) narrow(body.years.itemsWith(std::to_string(*query.year), false));
    }

    CataloguePage<Item> page;
    if (everything) {
        page.total = static_cast<std::int64_t>(body.items.size());
    } else {
        for (const std::uint64_t bits : candidates)
            page.total += std::popcount(bits);
    }
    // Rounds up: 101 items make 150 / 50 = 3 pages, while 0 items give 49 / 50 = 0, raised to 1.
    page.pages =
        std::max<std::int64_t>(1, (page.total + CATALOGUE_PAGE_SIZE - 1) / CATALOGUE_PAGE_SIZE);
    // Past any page a shelf can fill, and far from where the arithmetic below would overflow.
    page.page = std::clamp<std::int64_t>(query.page, 1, std::int64_t{1} << 40);
    // The page is not cut down to the last one: page 9 of 3 keeps its number and comes back
    // without items.
    std::int64_t skip = (page.page - 1) * CATALOGUE_PAGE_SIZE;
    for (std::size_t b = 0; b < candidates.size() && page.items.size() < CATALOGUE_PAGE_SIZE; ++b) {
        std::uint64_t bits = candidates[b];
        const int held = std::popcount(bits);
        // Passes over 64 places at once. To skip 100 with 64 and 30 items in the first two groups,
        // 36 and then 6 remain, and those 6 are dropped singly below.
        if (skip >= held) {
            skip -= held;
            continue;
        }
        // The step clears the lowest set bit, also after a continue, so items come out in the
        // shelf's order.
        for (; bits != 0 && page.items.size() < CATALOGUE_PAGE_SIZE; bits &= bits - 1) {
            if (skip > 0) {
                --skip;
                continue;
            }
            // Group 2 with lowest bit 5 is place 2 * 64 + 5 = 133.
            const std::size_t i = b * 64 + static_cast<std::size_t>(std::countr_zero(bits));
            // The entry points into the shared Body and does not keep it alive, so a shelf holding
            // that Body must outlive the page.
            page.items.push_back({&body.items[i], holdsItem(available_, i)});
        }
    }
    return page;
}

// The member templates are defined only in this source, so other sources link against these two
// instantiations; a further item type would need its own line here.
template class Shelf<CatalogueMovie>;
template class Shelf<CatalogueGame>;

}  // namespace merlanto
