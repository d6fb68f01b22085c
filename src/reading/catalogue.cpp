#include "reading/catalogue.h"

#include <algorithm>
#include <array>
#include <bit>
#include <numeric>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "reading/search_words.h"
#include "reading/shop_records.h"
#include "store/file_steps.h"
#include "store/record_fields.h"

namespace merlanto {

namespace {

// The counter's rating words, for customers.
constexpr std::array<std::string_view, 4> ratingWords = {
    "No recomendada menores 7 a.",
    "No recomendada menores 13 a.",
    "No recomendada menores 18 a.",
    "Todos los publicos",
};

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

// Whether the item passes the query's filters (the words aside).
bool passes(const CatalogueMovie& movie, const std::string& genreKey, const CatalogueQuery& query,
            const std::string& wantedGenre) {
    if (query.availableOnly && !movie.available) return false;
    if (query.year && movie.year != *query.year) return false;
    return wantedGenre.empty() || genreKey == wantedGenre;
}
bool passes(const CatalogueGame& game, const std::string&, const CatalogueQuery& query,
            const std::string&) {
    return !query.availableOnly || game.available;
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
Shelf<Item>::Shelf(std::vector<Item> items) {
    // The catalogue's order: by folded title, equal titles as the file has them.
    std::vector<std::string> sortKeys;
    sortKeys.reserve(items.size());
    for (const Item& item : items)
        sortKeys.push_back(foldedText(titleOf(item)));
    std::vector<std::uint32_t> order(items.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return sortKeys[a] < sortKeys[b]; });
    items_.reserve(items.size());
    for (const std::uint32_t i : order)
        items_.push_back(std::move(items[i]));

    std::unordered_map<std::string, std::vector<std::uint32_t>> postingsOf;
    genreKeys_.reserve(items_.size());
    for (std::uint32_t i = 0; i < items_.size(); ++i) {
        genreKeys_.push_back(genreKeyOf(items_[i]));
        for (std::string& word : searchWords(searchTextOf(items_[i]))) {
            std::vector<std::uint32_t>& postings = postingsOf[std::move(word)];
            // Items come in order, so a word an item holds twice is seen at the list's end.
            if (postings.empty() || postings.back() != i) postings.push_back(i);
        }
    }
    words_.reserve(postingsOf.size());
    for (const auto& [word, postings] : postingsOf)
        words_.push_back(word);
    std::sort(words_.begin(), words_.end());
    postingStarts_.reserve(words_.size() + 1);
    for (const std::string& word : words_) {
        postingStarts_.push_back(static_cast<std::uint32_t>(postings_.size()));
        const std::vector<std::uint32_t>& postings = postingsOf[word];
        postings_.insert(postings_.end(), postings.begin(), postings.end());
    }
    postingStarts_.push_back(static_cast<std::uint32_t>(postings_.size()));
    if constexpr (std::is_same_v<Item, CatalogueMovie>) genres_ = offeredGenres(items_, genreKeys_);
}

template <class Item>
CataloguePage<Item> Shelf<Item>::find(const CatalogueQuery& query) const {
    const std::size_t blocks = (items_.size() + 63) / 64;
    Bits candidates(blocks, ~std::uint64_t{0});
    for (const std::string& wanted : searchWords(query.words)) {
        Bits matching(blocks, 0);
        // Every indexed word that begins with the wanted one.
        auto word = std::lower_bound(words_.begin(), words_.end(), wanted);
        for (; word != words_.end() && word->starts_with(wanted); ++word) {
            const auto at = static_cast<std::size_t>(word - words_.begin());
            for (std::uint32_t k = postingStarts_[at]; k < postingStarts_[at + 1]; ++k) {
                setBit(matching, postings_[k]);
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
            if (i >= items_.size()) break;
            if (!passes(items_[i], genreKeys_[i], query, wantedGenre)) continue;
            if (page.total >= firstShown && page.total < firstShown + CATALOGUE_PAGE_SIZE) {
                page.items.push_back(&items_[i]);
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

MovieShelf readMovieShelf() {
    std::vector<CatalogueMovie> movies;
    readShopRecords<MovieRecord>(MOVIES_FILE, [&](const MovieRecord& record, std::int64_t) {
        CatalogueMovie& movie = movies.emplace_back();
        movie.title = shownText(record.title);
        movie.genre = shownText(record.genre);
        movie.duration = shownText(record.duration);
        movie.director = shownText(record.director);
        movie.cast = shownText(record.cast);
        if (record.rating >= 1 && record.rating <= 4) {
            movie.rating = ratingWords[static_cast<std::size_t>(record.rating - 1)];
        }
        movie.year = record.year;
        movie.price = record.price;
        movie.available = !(record.status == MOVIE_RENTED);
    });
    return MovieShelf(std::move(movies));
}

GameShelf readGameShelf() {
    std::vector<CatalogueGame> games;
    readShopRecords<GameRecord>(GAMES_FILE, [&](const GameRecord& record, std::int64_t) {
        CatalogueGame& game = games.emplace_back();
        game.name = shownText(record.name);
        game.console = shownText(record.console);
        game.price = record.price;
        game.available = !(record.status == GAME_RENTED);
    });
    return GameShelf(std::move(games));
}

}  // namespace merlanto
