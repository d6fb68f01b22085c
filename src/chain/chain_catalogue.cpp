#include "chain/chain_catalogue.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "chain/chain_schema.h"
#include "chain/database.h"
#include "reading/search_words.h"
#include "store/file_steps.h"
#include "store/records.h"

namespace merlanto {

namespace {

using namespace std::chrono_literals;

// A look at the shops now and then, in case a notification was missed (the connection made again).
constexpr auto lookAtTheShopsEvery = 5s;

constexpr std::string_view movieRows =
    "SELECT record, title, year, genre, duration, director, \"cast\", rating, price, code, "
    "status FROM merlanto.movies WHERE shop_id = $1 AND published > $2";
constexpr std::string_view gameRows =
    "SELECT record, name, console, price, code, status FROM merlanto.games WHERE shop_id = $1 "
    "AND published > $2";

// A row's columns after the record number, in the order of the kind's field list, and where its
// status is.
constexpr int movieStatusColumn = 10;
constexpr int gameStatusColumn = 5;

// The counter's ratings in the words the one-shop catalogue shows them in.
std::string shownRating(std::int64_t rating) {
    constexpr std::array<std::string_view, 4> words = {
        "No recomendada para menores de 7 años",
        "No recomendada para menores de 13 años",
        "No recomendada para menores de 18 años",
        "Apta para todos los públicos",
    };
    if (rating < 1 || rating > 4) return {};
    return std::string(words[static_cast<std::size_t>(rating - 1)]);
}

std::vector<std::string> unpacked(const std::string& values, std::size_t count) {
    std::vector<std::string> out;
    out.reserve(count);
    std::size_t from = 0;
    while (out.size() < count) {
        const std::size_t end = values.find(kValueEnd, from);
        out.push_back(values.substr(from, end - from));
        if (end == std::string::npos) break;
        from = end + 1;
    }
    out.resize(count);
    return out;
}

// The rows a publication newer than `seen` wrote, into the shop's records by number; the file's
// number of records as published cuts off what it no longer has.
void readRows(Database& database, std::int64_t shopId, std::int64_t seen, ItemKind kind,
              std::vector<ChainRecord>& records) {
    const bool movies = kind == ItemKind::movie;
    const SqlRows published = database.run(
        "SELECT records FROM merlanto.record_files WHERE shop_id = $1 AND file = $2 AND present",
        {shopId, movies ? MOVIES_FILE : GAMES_FILE});
    const std::int64_t count = published.size() > 0 ? published.integer(0, 0) : 0;
    const std::size_t fields = fieldsOf(kind).size();
    database.forEachRow(movies ? movieRows : gameRows, {shopId, seen}, [&](const SqlRows& row) {
        const std::int64_t number = row.integer(0, 0);
        if (number < 0 || number >= count) return;
        if (records.size() <= static_cast<std::size_t>(number)) {
            records.resize(static_cast<std::size_t>(number) + 1);
        }
        ChainRecord& record = records[static_cast<std::size_t>(number)];
        record.values.clear();
        for (std::size_t field = 0; field < fields; ++field) {
            const int column = static_cast<int>(field) + 1;
            if (movies && field == fieldIndex(MovieField::rating)) {
                record.values += shownRating(row.integer(0, column));
            } else if (row.isNull(0, column)) {
            } else if (movies ? (field == fieldIndex(MovieField::title) ||
                                 field == fieldIndex(MovieField::genre) ||
                                 field == fieldIndex(MovieField::duration) ||
                                 field == fieldIndex(MovieField::director) ||
                                 field == fieldIndex(MovieField::cast))
                              : (field == fieldIndex(GameField::name) ||
                                 field == fieldIndex(GameField::console))) {
                record.values += row.text(0, column);
            } else {
                record.values += std::to_string(row.integer(0, column));
            }
            record.values += kValueEnd;
        }
        const std::string_view status = row.text(0, movies ? movieStatusColumn : gameStatusColumn);
        // Only the exact status word means rented, as at the counter.
        record.available = status != (movies ? MOVIE_RENTED : GAME_RENTED);
        record.present = true;
    });
    records.resize(static_cast<std::size_t>(count));
}

// One title of the chain: the same title (and year, for a movie) at every shop that has it.
std::string titleKey(ItemKind kind, const std::vector<std::string>& values) {
    if (kind == ItemKind::movie) {
        return foldedText(values[fieldIndex(MovieField::title)]) + kValueEnd +
               values[fieldIndex(MovieField::year)];
    }
    return foldedText(values[fieldIndex(GameField::name)]) + kValueEnd +
           foldedText(values[fieldIndex(GameField::console)]);
}

}  // namespace

ChainCatalogueView::ChainCatalogueView(std::uint64_t version,
                                       std::shared_ptr<const CatalogueShelf> movies,
                                       std::shared_ptr<const CatalogueShelf> games,
                                       std::vector<std::string> shops)
    : version_(version),
      movies_(std::move(movies)),
      games_(std::move(games)),
      shops_(std::move(shops)) {}

CataloguePage ChainCatalogueView::find(ItemKind kind, const CatalogueQuery& query) const {
    return (kind == ItemKind::movie ? movies_ : games_)->find(query);
}

const std::vector<std::string>& ChainCatalogueView::choices(CatalogueChoice which) const {
    switch (which) {
        case CatalogueChoice::genres:
            return movies_->choices(which);
        case CatalogueChoice::consoles:
            return games_->choices(which);
        case CatalogueChoice::shops:
            break;
    }
    return shops_;
}

ChainCatalogue::ChainCatalogue(std::string address) : address_(std::move(address)) {
    connect();
    readNewPublications();
    rebuild();
}

ChainCatalogue::~ChainCatalogue() = default;

void ChainCatalogue::connect() {
    database_ = std::make_unique<Database>(address_, "merlanto serve");
    chainTablesThere(*database_);
    database_->run("LISTEN merlanto_published");
    // Whatever was published while there was no connection is read at once.
    lastLook_ = {};
}

std::shared_ptr<const CatalogueView> ChainCatalogue::current() const {
    const std::lock_guard<std::mutex> lock(currentMutex_);
    return current_;
}

bool ChainCatalogue::refresh() {
    try {
        if (!database_) connect();
        const auto now = std::chrono::steady_clock::now();
        const bool notified = database_->waitForNotification(0ms);
        if (!notified && now - lastLook_ < lookAtTheShopsEvery) return false;
        lastLook_ = now;
        if (!readNewPublications()) return false;
    } catch (const DatabaseFailure&) {
        // Made again at the next refresh; the view stays meanwhile.
        database_.reset();
        throw;
    }
    rebuild();
    return true;
}

bool ChainCatalogue::readNewPublications() {
    Database& database = *database_;
    // One snapshot: every shop as of one moment, its rows and its files' lengths together.
    Transaction snapshot(database, "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    if (!chainTablesThere(database)) return false;
    const SqlRows shops = database.run("SELECT id, name, serial FROM merlanto.shops");
    bool changed = false;
    for (int row = 0; row < shops.size(); ++row) {
        const std::int64_t id = shops.integer(row, 0);
        auto shop = std::find_if(shops_.begin(), shops_.end(),
                                 [&](const Shop& known) { return known.id == id; });
        if (shop == shops_.end()) {
            shop = shops_.insert(shops_.end(), Shop{});
            shop->id = id;
            shop->name = std::string(shops.text(row, 1));
        }
        const std::int64_t serial = shops.integer(row, 2);
        if (serial == shop->serial) continue;
        readRows(database, id, shop->serial, ItemKind::movie, shop->movies);
        readRows(database, id, shop->serial, ItemKind::game, shop->games);
        shop->serial = serial;
        changed = true;
    }
    snapshot.commit();
    std::sort(shops_.begin(), shops_.end(),
              [](const Shop& a, const Shop& b) { return a.name < b.name; });
    return changed;
}

void ChainCatalogue::rebuild() {
    auto shelfOf = [&](ItemKind kind) {
        const std::size_t fields = fieldsOf(kind).size();
        const std::size_t codeField =
            kind == ItemKind::movie ? fieldIndex(MovieField::code) : fieldIndex(GameField::code);
        std::vector<CatalogueItem> items;
        std::unordered_map<std::string, std::size_t> itemOf;
        for (const Shop& shop : shops_) {
            for (const ChainRecord& record : kind == ItemKind::movie ? shop.movies : shop.games) {
                if (!record.present) continue;
                std::vector<std::string> values = unpacked(record.values, fields);
                const auto [at, isNew] = itemOf.try_emplace(titleKey(kind, values), items.size());
                if (isNew) {
                    CatalogueItem& item = items.emplace_back();
                    item.kind = kind;
                    item.values = values;
                }
                CatalogueItem& item = items[at->second];
                item.available = item.available || record.available;
                item.shops.push_back({shop.name, record.available, values[codeField]});
            }
        }
        return std::make_shared<const CatalogueShelf>(kind, std::move(items));
    };
    std::vector<std::string> names;
    for (const Shop& shop : shops_)
        names.push_back(shop.name);
    auto next = std::make_shared<const ChainCatalogueView>(
        ++version_, shelfOf(ItemKind::movie), shelfOf(ItemKind::game), std::move(names));
    std::shared_ptr<const ChainCatalogueView> old;
    {
        const std::lock_guard<std::mutex> lock(currentMutex_);
        old = std::exchange(current_, std::move(next));
    }
    // The view before goes (if no request holds it) outside the lock.
}

}  // namespace merlanto
