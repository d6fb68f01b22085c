#include "reading/catalogue.h"

#include <algorithm>
#include <bit>
#include <numeric>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "reading/item_index.h"
#include "reading/search_words.h"

namespace merlanto {

namespace {

constexpr std::size_t mostChoicesOffered = 100;

using ItemsOf = std::unordered_map<std::string, std::vector<std::uint32_t>>;

// The filters' keys share one index, each kind under a prefix of its own.
constexpr std::string_view genreKey = "g:";
constexpr std::string_view yearKey = "y:";
constexpr std::string_view consoleKey = "c:";
constexpr std::string_view shopKey = "s:";
constexpr std::string_view inAtShopKey = "a:";

std::string keyed(std::string_view kind, std::string_view folded) {
    std::string key(kind);
    key += folded;
    return key;
}

// Items are added in order, so an item that holds a key twice is seen at the list's end.
void addHolder(ItemsOf& itemsOf, std::string key, std::uint32_t item) {
    std::vector<std::uint32_t>& holders = itemsOf[std::move(key)];
    if (holders.empty() || holders.back() != item) holders.push_back(item);
}

// The values most items hold under a kind of key, each as the first of its items writes it, in
// folded order.
std::vector<std::string> offered(const ItemsOf& itemsOf, std::string_view kind,
                                 const std::vector<std::string>& shownOf, std::size_t most) {
    std::vector<std::pair<std::string, std::size_t>> found;
    for (const auto& [key, holders] : itemsOf) {
        if (key.starts_with(kind) && key.size() > kind.size()) {
            found.emplace_back(key, holders.size());
        }
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        if (a.second != b.second) return a.second > b.second;
        return a.first < b.first;
    });
    if (found.size() > most) found.resize(most);
    std::sort(found.begin(), found.end());
    std::vector<std::string> shown;
    shown.reserve(found.size());
    for (const auto& [key, count] : found)
        shown.push_back(shownOf[itemsOf.at(key).front()]);
    return shown;
}

std::int32_t yearOf(const CatalogueItem& item) {
    if (item.kind != ItemKind::movie) return 0;
    const std::string& text = item.value(MovieField::year);
    std::int32_t year = 0;
    bool negative = false;
    for (const char c : text) {
        if (c == '-') {
            negative = true;
        } else if (c >= '0' && c <= '9') {
            year = year * 10 + (c - '0');
        }
    }
    return negative ? -year : year;
}

}  // namespace

struct CatalogueShelf::Body {
    ItemKind kind = ItemKind::movie;
    std::vector<CatalogueItem> items;       // in the shelf's order
    std::vector<std::uint32_t> recordOf;    // each item's place in the recorded order
    std::vector<std::uint64_t> recordKeys;  // in the recorded order
    std::vector<std::int32_t> years;        // each item's year (movies)
    ItemIndex words;                        // the folded words of the searched fields
    ItemIndex filters;                      // genre, year, console and shops, as keyed()
    std::vector<std::string> genres;
    std::vector<std::string> consoles;
    std::vector<std::string> shops;
};

CatalogueShelf::CatalogueShelf(std::shared_ptr<const Body> body,
                               std::vector<std::uint64_t> available)
    : body_(std::move(body)), available_(std::move(available)) {}

CatalogueShelf::CatalogueShelf(ItemKind kind, std::vector<CatalogueItem> items)
    : CatalogueShelf(kind, std::move(items), {}) {}

CatalogueShelf::CatalogueShelf(ItemKind kind, std::vector<CatalogueItem> items,
                               std::vector<std::uint64_t> recordKeys) {
    auto body = std::make_shared<Body>();
    body->kind = kind;
    body->recordKeys = std::move(recordKeys);
    const std::size_t fieldCount = fieldsOf(kind).size();
    for (CatalogueItem& item : items) {
        item.kind = kind;
        item.values.resize(fieldCount);
    }
    // The catalogue's order: by folded title, equal titles as they were recorded.
    std::vector<std::string> sortKeys;
    sortKeys.reserve(items.size());
    for (const CatalogueItem& item : items)
        sortKeys.push_back(foldedText(item.values.front()));
    body->recordOf.resize(items.size());
    std::iota(body->recordOf.begin(), body->recordOf.end(), 0);
    std::stable_sort(body->recordOf.begin(), body->recordOf.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return sortKeys[a] < sortKeys[b]; });
    body->items.reserve(items.size());
    available_ = noItems(items.size());
    for (const std::uint32_t record : body->recordOf) {
        if (items[record].available) setItem(available_, body->items.size());
        body->items.push_back(std::move(items[record]));
    }

    const std::size_t count = body->items.size();
    const std::span<const CatalogueField> fields = fieldsOf(kind);
    ItemsOf itemsOfWord;
    ItemsOf itemsOfFilter;
    std::vector<std::string> genreOf(count);
    std::vector<std::string> consoleOf(count);
    std::vector<std::string> shopOf(count);
    std::unordered_map<std::string, std::string> shopShown;
    body->years.resize(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const CatalogueItem& item = body->items[i];
        for (std::size_t f = 0; f < fields.size(); ++f) {
            if (!fields[f].searched) continue;
            for (std::string& word : searchWords(item.values[f]))
                addHolder(itemsOfWord, std::move(word), i);
        }
        body->years[i] = yearOf(item);
        if (kind == ItemKind::movie) {
            genreOf[i] = item.value(MovieField::genre);
            addHolder(itemsOfFilter, keyed(genreKey, foldedText(genreOf[i])), i);
            addHolder(itemsOfFilter, keyed(yearKey, std::to_string(body->years[i])), i);
        } else {
            consoleOf[i] = item.value(GameField::console);
            addHolder(itemsOfFilter, keyed(consoleKey, foldedText(consoleOf[i])), i);
        }
        for (const ShopCopy& copy : item.shops) {
            const std::string shop = foldedText(copy.shop);
            shopShown.emplace(shop, copy.shop);
            addHolder(itemsOfFilter, keyed(shopKey, shop), i);
            if (copy.available) addHolder(itemsOfFilter, keyed(inAtShopKey, shop), i);
        }
    }
    body->words = ItemIndex(itemsOfWord, count);
    body->filters = ItemIndex(itemsOfFilter, count);
    if (kind == ItemKind::movie) {
        body->genres = offered(itemsOfFilter, genreKey, genreOf, mostChoicesOffered);
    } else {
        body->consoles = offered(itemsOfFilter, consoleKey, consoleOf, mostChoicesOffered);
    }
    for (auto& [folded, shown] : shopShown)
        body->shops.push_back(shown);
    std::sort(
        body->shops.begin(), body->shops.end(),
        [](const std::string& a, const std::string& b) { return foldedText(a) < foldedText(b); });
    body_ = std::move(body);
}

ItemKind CatalogueShelf::kind() const {
    return body_->kind;
}

std::size_t CatalogueShelf::size() const {
    return body_->items.size();
}

const std::vector<std::string>& CatalogueShelf::choices(CatalogueChoice which) const {
    switch (which) {
        case CatalogueChoice::genres:
            return body_->genres;
        case CatalogueChoice::consoles:
            return body_->consoles;
        case CatalogueChoice::shops:
            break;
    }
    return body_->shops;
}

bool CatalogueShelf::showsRecords(const std::vector<std::uint64_t>& recordKeys) const {
    return !body_->recordKeys.empty() && recordKeys == body_->recordKeys;
}

CatalogueShelf CatalogueShelf::withAvailability(const std::vector<bool>& availableByRecord) const {
    ItemBits available = noItems(body_->items.size());
    for (std::size_t i = 0; i < body_->items.size(); ++i) {
        const std::uint32_t record = body_->recordOf[i];
        if (record < availableByRecord.size() && availableByRecord[record]) setItem(available, i);
    }
    return CatalogueShelf(body_, std::move(available));
}

CataloguePage CatalogueShelf::find(const CatalogueQuery& query) const {
    const Body& body = *body_;
    ItemBits candidates = allItems(body.items.size());
    auto narrow = [&](const ItemBits& to) { keepCommon(candidates, to); };
    for (const std::string& wanted : searchWords(query.words))
        narrow(body.words.itemsWith(wanted, true));
    if (body.kind == ItemKind::movie) {
        if (const std::string genre = foldedText(query.genre); !genre.empty()) {
            narrow(body.filters.itemsWith(keyed(genreKey, genre), false));
        }
        if (query.year) {
            narrow(body.filters.itemsWith(keyed(yearKey, std::to_string(*query.year)), false));
        }
    } else if (const std::string console = foldedText(query.console); !console.empty()) {
        narrow(body.filters.itemsWith(keyed(consoleKey, console), false));
    }
    const std::string shop = foldedText(query.shop);
    const ItemBits inAtShop =
        shop.empty() ? available_ : body.filters.itemsWith(keyed(inAtShopKey, shop), false);
    if (!shop.empty()) narrow(body.filters.itemsWith(keyed(shopKey, shop), false));
    if (query.availableOnly) narrow(inAtShop);

    std::vector<std::uint32_t> order;
    for (std::size_t b = 0; b < candidates.size(); ++b) {
        for (std::uint64_t bits = candidates[b]; bits != 0; bits &= bits - 1)
            order.push_back(static_cast<std::uint32_t>(b * 64 + std::countr_zero(bits)));
    }
    if (query.order == CatalogueOrder::newest) {
        std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
            return body.years[a] > body.years[b];
        });
    } else if (query.order == CatalogueOrder::availableFirst) {
        std::stable_partition(order.begin(), order.end(),
                              [&](std::uint32_t i) { return holdsItem(inAtShop, i); });
    }

    CataloguePage page;
    page.total = static_cast<std::int64_t>(order.size());
    page.pages =
        std::max<std::int64_t>(1, (page.total + CATALOGUE_PAGE_SIZE - 1) / CATALOGUE_PAGE_SIZE);
    page.page = std::clamp<std::int64_t>(query.page, 1, page.pages);
    const auto first = static_cast<std::size_t>((page.page - 1) * CATALOGUE_PAGE_SIZE);
    for (std::size_t at = first; at < order.size() && page.items.size() < CATALOGUE_PAGE_SIZE;
         ++at) {
        CatalogueItem& item = page.items.emplace_back(body.items[order[at]]);
        item.available = holdsItem(inAtShop, order[at]);
    }
    return page;
}

}  // namespace merlanto
