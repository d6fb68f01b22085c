#include "reading/catalogue.h"

#include <algorithm>
#include <bit>
#include <numeric>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "reading/search_words.h"

namespace merlanto {

namespace {

constexpr std::size_t mostGenresOffered = 100;

// A word that at least one item in this many holds keeps its items as bits as well, so a search
// for it costs a few thousand words of memory rather than a pass over its items.
constexpr std::size_t denseWordShare = 16;

std::string searchTextOf(const CatalogueMovie& movie) {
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

std::string genreKeyOf(const CatalogueMovie& movie) {
    return foldedText(movie.genre);
}
std::string genreKeyOf(const CatalogueGame&) {
    return {};
}

// Whether the item passes the query's filters of genre and year.
bool passes(const CatalogueMovie& movie, const std::string& genreKey, const CatalogueQuery& query,
            const std::string& wantedGenre) {
    if (query.year && movie.year != *query.year) return false;
    return wantedGenre.empty() || genreKey == wantedGenre;
}
bool passes(const CatalogueGame&, const std::string&, const CatalogueQuery&, const std::string&) {
    return true;
}

using Bits = std::vector<std::uint64_t>;

std::size_t blocksFor(std::size_t items) {
    return (items + 63) / 64;
}
void setBit(Bits& bits, std::size_t item) {
    bits[item / 64] |= std::uint64_t{1} << (item % 64);
}
bool bitAt(const Bits& bits, std::size_t item) {
    return (bits[item / 64] >> (item % 64)) & 1;
}

// Every item's bit set, and none past the last item.
Bits allItems(std::size_t items) {
    Bits bits(blocksFor(items), ~std::uint64_t{0});
    if (items % 64 != 0) bits.back() = (std::uint64_t{1} << (items % 64)) - 1;
    return bits;
}

// The genres most items have, each in the form its first item gives it, in folded order.
std::vector<std::string> offeredGenres(const std::vector<CatalogueMovie>& movies,
                                       const std::vector<std::string>& keys) {
    struct Genre {
        std::string shown;
        std::size_t items = 0;
    };
    std::unordered_map<std::string, Genre> byKey;
    for (std::size_t i = 0; i < movies.size(); ++i) {
        if (keys[i].empty()) continue;
        Genre& genre = byKey[keys[i]];
        if (genre.items++ == 0) genre.shown = movies[i].genre;
    }
    std::vector<std::pair<std::string, Genre>> genres(byKey.begin(), byKey.end());
    std::sort(genres.begin(), genres.end(), [](const auto& a, const auto& b) {
        if (a.second.items != b.second.items) return a.second.items > b.second.items;
        return a.first < b.first;
    });
    if (genres.size() > mostGenresOffered) genres.resize(mostGenresOffered);
    std::sort(genres.begin(), genres.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> shown;
    for (auto& [key, genre] : genres)
        shown.push_back(std::move(genre.shown));
    return shown;
}

}  // namespace

template <class Item>
struct Shelf<Item>::Body {
    std::vector<Item> items;                // in the shelf's order
    std::vector<std::uint32_t> recordOf;    // each item's record number
    std::vector<std::uint64_t> recordKeys;  // in the file's order
    std::vector<std::string> genreKeys;     // folded, one per item; empty for games
    std::vector<std::string> genres;
    // The words of all items, sorted, and for each the items (in order) that hold it.
    std::vector<std::string> words;
    std::vector<std::uint32_t> postingStarts;  // words.size() + 1 offsets into postings
    std::vector<std::uint32_t> postings;
    // For each word its bits in denseItems, or -1 when it has postings only.
    std::vector<std::int32_t> denseOf;
    std::vector<Bits> denseItems;
};

template <class Item>
Shelf<Item>::Shelf(std::shared_ptr<const Body> body, Bits available)
    : body_(std::move(body)), available_(std::move(available)) {}

template <class Item>
Shelf<Item>::Shelf(std::vector<OnShelf<Item>> items, std::vector<std::uint64_t> recordKeys) {
    auto body = std::make_shared<Body>();
    body->recordKeys = std::move(recordKeys);
    // The catalogue's order: by folded title, equal titles as the file has them.
    std::vector<std::string> sortKeys;
    sortKeys.reserve(items.size());
    for (const OnShelf<Item>& entry : items)
        sortKeys.push_back(foldedText(titleOf(entry.item)));
    body->recordOf.resize(items.size());
    std::iota(body->recordOf.begin(), body->recordOf.end(), 0);
    std::stable_sort(body->recordOf.begin(), body->recordOf.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return sortKeys[a] < sortKeys[b]; });
    body->items.reserve(items.size());
    available_.assign(blocksFor(items.size()), 0);
    for (const std::uint32_t record : body->recordOf) {
        if (items[record].available) setBit(available_, body->items.size());
        body->items.push_back(std::move(items[record].item));
    }

    std::unordered_map<std::string, std::vector<std::uint32_t>> postingsOf;
    body->genreKeys.reserve(body->items.size());
    for (std::uint32_t i = 0; i < body->items.size(); ++i) {
        body->genreKeys.push_back(genreKeyOf(body->items[i]));
        for (std::string& word : searchWords(searchTextOf(body->items[i]))) {
            std::vector<std::uint32_t>& postings = postingsOf[std::move(word)];
            // Items come in order, so a word an item holds twice is seen at the list's end.
            if (postings.empty() || postings.back() != i) postings.push_back(i);
        }
    }
    body->words.reserve(postingsOf.size());
    for (const auto& [word, postings] : postingsOf)
        body->words.push_back(word);
    std::sort(body->words.begin(), body->words.end());
    body->postingStarts.reserve(body->words.size() + 1);
    body->denseOf.reserve(body->words.size());
    for (const std::string& word : body->words) {
        body->postingStarts.push_back(static_cast<std::uint32_t>(body->postings.size()));
        const std::vector<std::uint32_t>& postings = postingsOf[word];
        body->postings.insert(body->postings.end(), postings.begin(), postings.end());
        body->denseOf.push_back(-1);
        if (postings.size() * denseWordShare >= body->items.size() && postings.size() >= 64) {
            body->denseOf.back() = static_cast<std::int32_t>(body->denseItems.size());
            Bits& bits = body->denseItems.emplace_back(blocksFor(body->items.size()), 0);
            for (const std::uint32_t item : postings)
                setBit(bits, item);
        }
    }
    body->postingStarts.push_back(static_cast<std::uint32_t>(body->postings.size()));
    if constexpr (std::is_same_v<Item, CatalogueMovie>) {
        body->genres = offeredGenres(body->items, body->genreKeys);
    }
    body_ = std::move(body);
}

template <class Item>
const std::vector<std::string>& Shelf<Item>::genres() const {
    return body_->genres;
}

template <class Item>
std::size_t Shelf<Item>::size() const {
    return body_->items.size();
}

template <class Item>
bool Shelf<Item>::showsRecords(const std::vector<std::uint64_t>& recordKeys) const {
    return !body_->recordKeys.empty() && recordKeys == body_->recordKeys;
}

template <class Item>
Shelf<Item> Shelf<Item>::withAvailability(const std::vector<bool>& availableByRecord) const {
    Bits available(blocksFor(body_->items.size()), 0);
    for (std::size_t i = 0; i < body_->items.size(); ++i) {
        const std::uint32_t record = body_->recordOf[i];
        if (record < availableByRecord.size() && availableByRecord[record]) setBit(available, i);
    }
    return Shelf(body_, std::move(available));
}

template <class Item>
typename Shelf<Item>::Bits Shelf<Item>::itemsWithWord(const std::string& wanted) const {
    const Body& body = *body_;
    Bits matching(blocksFor(body.items.size()), 0);
    auto word = std::lower_bound(body.words.begin(), body.words.end(), wanted);
    for (; word != body.words.end() && word->starts_with(wanted); ++word) {
        const auto at = static_cast<std::size_t>(word - body.words.begin());
        if (const std::int32_t dense = body.denseOf[at]; dense >= 0) {
            const Bits& bits = body.denseItems[static_cast<std::size_t>(dense)];
            for (std::size_t b = 0; b < matching.size(); ++b)
                matching[b] |= bits[b];
            continue;
        }
        for (std::uint32_t k = body.postingStarts[at]; k < body.postingStarts[at + 1]; ++k)
            setBit(matching, body.postings[k]);
    }
    return matching;
}

template <class Item>
CataloguePage<Item> Shelf<Item>::find(const CatalogueQuery& query) const {
    const Body& body = *body_;
    Bits candidates = allItems(body.items.size());
    for (const std::string& wanted : searchWords(query.words)) {
        const Bits matching = itemsWithWord(wanted);
        for (std::size_t b = 0; b < candidates.size(); ++b)
            candidates[b] &= matching[b];
    }
    if (query.availableOnly) {
        for (std::size_t b = 0; b < candidates.size(); ++b)
            candidates[b] &= available_[b];
    }
    // The filters that need the items themselves look at the candidates only.
    const std::string wantedGenre = foldedText(query.genre);
    if (query.year || !wantedGenre.empty()) {
        for (std::size_t b = 0; b < candidates.size(); ++b) {
            for (std::uint64_t bits = candidates[b]; bits != 0; bits &= bits - 1) {
                const std::size_t i = b * 64 + static_cast<std::size_t>(std::countr_zero(bits));
                if (!passes(body.items[i], body.genreKeys[i], query, wantedGenre)) {
                    candidates[b] &= ~(std::uint64_t{1} << (i % 64));
                }
            }
        }
    }
    CataloguePage<Item> page;
    const bool everything =
        query.words.empty() && !query.availableOnly && !query.year && wantedGenre.empty();
    if (everything) {
        page.total = static_cast<std::int64_t>(body.items.size());
    } else {
        for (const std::uint64_t bits : candidates)
            page.total += std::popcount(bits);
    }
    page.pages =
        std::max<std::int64_t>(1, (page.total + CATALOGUE_PAGE_SIZE - 1) / CATALOGUE_PAGE_SIZE);
    // Past any page a shelf can fill, and far from where the arithmetic below would overflow.
    page.page = std::clamp<std::int64_t>(query.page, 1, std::int64_t{1} << 40);
    std::int64_t skip = (page.page - 1) * CATALOGUE_PAGE_SIZE;
    for (std::size_t b = 0; b < candidates.size() && page.items.size() < CATALOGUE_PAGE_SIZE; ++b) {
        std::uint64_t bits = candidates[b];
        const int count = std::popcount(bits);
        if (skip >= count) {
            skip -= count;
            continue;
        }
        for (; bits != 0 && page.items.size() < CATALOGUE_PAGE_SIZE; bits &= bits - 1) {
            if (skip > 0) {
                --skip;
                continue;
            }
            const std::size_t i = b * 64 + static_cast<std::size_t>(std::countr_zero(bits));
            page.items.push_back({&body.items[i], bitAt(available_, i)});
        }
    }
    return page;
}

template class Shelf<CatalogueMovie>;
template class Shelf<CatalogueGame>;

}  // namespace merlanto
