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

// Whether the item passes the query's filters (the words and availability aside).
bool passes(const CatalogueMovie& movie, const std::string& genreKey, const CatalogueQuery& query,
            const std::string& wantedGenre) {
    if (query.year && movie.year != *query.year) return false;
    return wantedGenre.empty() || genreKey == wantedGenre;
}
bool passes(const CatalogueGame&, const std::string&, const CatalogueQuery&, const std::string&) {
    return true;
}

using Bits = std::vector<std::uint64_t>;

void setBit(Bits& bits, std::uint32_t item) {
    bits[item / 64] |= std::uint64_t{1} << (item % 64);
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
};

template <class Item>
Shelf<Item>::Shelf(std::shared_ptr<const Body> body, std::vector<bool> available)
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
    available_.reserve(items.size());
    for (const std::uint32_t record : body->recordOf) {
        body->items.push_back(std::move(items[record].item));
        available_.push_back(items[record].available);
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
    for (const std::string& word : body->words) {
        body->postingStarts.push_back(static_cast<std::uint32_t>(body->postings.size()));
        const std::vector<std::uint32_t>& postings = postingsOf[word];
        body->postings.insert(body->postings.end(), postings.begin(), postings.end());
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
    std::vector<bool> available(body_->items.size(), false);
    for (std::size_t i = 0; i < available.size(); ++i) {
        const std::uint32_t record = body_->recordOf[i];
        available[i] = record < availableByRecord.size() && availableByRecord[record];
    }
    return Shelf(body_, std::move(available));
}

template <class Item>
CataloguePage<Item> Shelf<Item>::find(const CatalogueQuery& query) const {
    const Body& body = *body_;
    const std::size_t blocks = (body.items.size() + 63) / 64;
    Bits candidates(blocks, ~std::uint64_t{0});
    for (const std::string& wanted : searchWords(query.words)) {
        Bits matching(blocks, 0);
        // Every indexed word that begins with the wanted one.
        auto word = std::lower_bound(body.words.begin(), body.words.end(), wanted);
        for (; word != body.words.end() && word->starts_with(wanted); ++word) {
            const auto at = static_cast<std::size_t>(word - body.words.begin());
            for (std::uint32_t k = body.postingStarts[at]; k < body.postingStarts[at + 1]; ++k) {
                setBit(matching, body.postings[k]);
            }
        }
        for (std::size_t b = 0; b < blocks; ++b)
            candidates[b] &= matching[b];
    }
    const std::string wantedGenre = foldedText(query.genre);
    CataloguePage<Item> page;
    // Past any page a shelf can fill, and far from where the arithmetic below would overflow.
    page.page = std::clamp<std::int64_t>(query.page, 1, std::int64_t{1} << 40);
    const std::int64_t firstShown = (page.page - 1) * CATALOGUE_PAGE_SIZE;
    for (std::size_t b = 0; b < blocks; ++b) {
        std::uint64_t bits = candidates[b];
        while (bits != 0) {
            const std::size_t i = b * 64 + static_cast<std::size_t>(std::countr_zero(bits));
            bits &= bits - 1;
            if (i >= body.items.size()) break;
            if (query.availableOnly && !available_[i]) continue;
            if (!passes(body.items[i], body.genreKeys[i], query, wantedGenre)) continue;
            if (page.total >= firstShown && page.total < firstShown + CATALOGUE_PAGE_SIZE) {
                page.items.push_back({&body.items[i], available_[i]});
            }
            ++page.total;
        }
    }
    page.pages =
        std::max<std::int64_t>(1, (page.total + CATALOGUE_PAGE_SIZE - 1) / CATALOGUE_PAGE_SIZE);
    return page;
}

template class Shelf<CatalogueMovie>;
template class Shelf<CatalogueGame>;

}  // namespace merlanto
