/*
 * Turns the rows of the chain's database into views that requests can go on reading while a newer
 * one is built. A refresh reads the changed shops into shops_ in one snapshot; rebuild() then
 * groups equal titles of all shops, makes the two shelves and swaps the finished view in. The
 * shops, place tables and connection have no lock, so refreshes must not overlap; currentMutex_
 * guards just current_. Titles keep their places between builds so that unchanged segments can be
 * used again.
 */
#include "chain/chain_catalogue.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "chain/chain_schema.h"
#include "chain/database.h"
#include "reading/catalogue_fields.h"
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

// Gives exactly `count` values: text without an end mark is taken as the last one, and those
// missing are empty. "a" alone, asked for 3, gives "a" and two empty values.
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

// One title of the chain: the same title (and year, for a movie) at every shop that has it.
std::string titleKey(ItemKind kind, const std::vector<std::string>& values) {
    // The mark between the parts keeps different pairs apart: name "ab" on console "c" would
    // otherwise have the same key as "a" on "bc".
    if (kind == ItemKind::movie) {
        return foldedText(values[fieldIndex(MovieField::title)]) + kValueEnd +
               values[fieldIndex(MovieField::year)];
    }
    return foldedText(values[fieldIndex(GameField::name)]) + kValueEnd +
           foldedText(values[fieldIndex(GameField::console)]);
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
                record.values += ratingWords(row.integer(0, column));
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
            // A NULL column adds no text but still gets its end mark, so the values after it keep
            // their field's position.
            record.values += kValueEnd;
        }
        const std::vector<std::string> values = unpacked(record.values, fields);
        record.titleKey = titleKey(kind, values);
        record.code = values[movies ? fieldIndex(MovieField::code) : fieldIndex(GameField::code)];
        record.shownHash = std::hash<std::string>{}(record.values);
        // The title may have changed with the row, so the place known before is given up and
        // shelfOf looks it up again.
        record.placeOf = 0;
        const std::string_view status = row.text(0, movies ? movieStatusColumn : gameStatusColumn);
        // Only the exact status word means rented, as at the counter.
        record.available = status != (movies ? MOVIE_RENTED : GAME_RENTED);
        record.present = true;
    });
    // Cuts off what a shortened file no longer has. Where this lengthens the list, the new entries
    // are not present and shelfOf passes over them.
    records.resize(static_cast<std::size_t>(count));
}

// The values of a packed record, as views into it.
std::vector<std::string_view> valuesOf(const std::string& packed) {
    // The views hold only while `packed` lives unchanged. Text after the last end mark would be
    // left out.
    std::vector<std::string_view> values;
    std::size_t from = 0;
    for (std::size_t end = packed.find(kValueEnd); end != std::string::npos;
         end = packed.find(kValueEnd, from)) {
        values.emplace_back(packed.data() + from, end - from);
        from = end + 1;
    }
    return values;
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
    // Listening starts before the read that follows, so a publication that commits after that read
    // still sends its notification here.
    database_->run("LISTEN merlanto_published");
    // Whatever was published while there was no connection is read at once.
    lastLook_ = {};
}

std::shared_ptr<const CatalogueView> ChainCatalogue::current() const {
    // The caller's shared_ptr keeps its view alive after rebuild() puts in a newer one, so the
    // lock need cover no more than copying the pointer.
    const std::lock_guard<std::mutex> lock(currentMutex_);
    return current_;
}

bool ChainCatalogue::refresh() {
    try {
        if (!database_) connect();
        const auto now = std::chrono::steady_clock::now();
        // Asked with no waiting time. Without a notification the clock decides: 3 seconds after
        // the last look this returns false, after 6 it reads the shops.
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
            // A new shop starts at serial -1, so its first read takes the rows of publication 0
            // and later.
            shop = shops_.insert(shops_.end(), Shop{});
            shop->id = id;
            shop->name = std::string(shops.text(row, 1));
        }
        const std::int64_t serial = shops.integer(row, 2);
        // A shop read up to 4 and now at 6 has the rows of publications 5 and 6 read; one still at
        // 4 needs no further query.
        if (serial == shop->serial) continue;
        readRows(database, id, shop->serial, ItemKind::movie, shop->movies);
        readRows(database, id, shop->serial, ItemKind::game, shop->games);
        // Moved on only after both kinds are read: if a query throws, the next read of this shop
        // starts from the old serial again.
        shop->serial = serial;
        changed = true;
    }
    snapshot.commit();
    // This order decides which shop's copy comes first under a title, and Copy::shop is an index
    // into it. A shop sorted in ahead of others shifts their indices and so changes the keys of
    // their titles.
    std::sort(shops_.begin(), shops_.end(),
              [](const Shop& a, const Shop& b) { return a.name < b.name; });
    return changed;
}

std::shared_ptr<const CatalogueShelf> ChainCatalogue::shelfOf(ItemKind kind, Built& built) {
    // One counter serves both shelves and its first number is 1, so a record's 0 matches no table
    // and a place from one table isn't taken for a place in another.
    if (built.places == 0) built.places = ++placesMade_;
    // Each title of the chain keeps the place it had in the shelf before; new ones come after
    // them. A record read again looks its title up; the others know their place.
    struct Copy {
        std::size_t place;
        std::size_t shop;
        const ChainRecord* record;
    };
    std::vector<Copy> copies;
    std::vector<std::uint32_t> copiesOf(built.order.size(), 0);
    for (std::size_t s = 0; s < shops_.size(); ++s) {
        for (ChainRecord& record : kind == ItemKind::movie ? shops_[s].movies : shops_[s].games) {
            if (!record.present) continue;
            if (record.placeOf != built.places) {
                // A known title gives the place it has; a new one gets order.size(), so order and
                // copiesOf must grow together. With 3 titles known, the next new one gets place 3.
                const auto [at, isNew] =
                    built.placeOf.try_emplace(record.titleKey, built.order.size());
                if (isNew) {
                    built.order.push_back(record.titleKey);
                    copiesOf.push_back(0);
                }
                record.place = at->second;
                record.placeOf = built.places;
            }
            ++copiesOf[record.place];
            copies.push_back({record.place, s, &record});
        }
    }
    // A title no shop has any more: the places are given anew.
    if (std::find(copiesOf.begin(), copiesOf.end(), 0u) != copiesOf.end()) {
        // The fresh table starts without titles, so the inner call finds a copy for each and goes
        // no deeper. Its new number makes the records look their places up again, and with no
        // earlier shelf it builds every segment.
        Built fresh;
        auto shelf = shelfOf(kind, fresh);
        built = std::move(fresh);
        return shelf;
    }
    // The copies by title, each title's in the order of the shops' names.
    std::vector<std::size_t> firstCopy(copiesOf.size() + 1, 0);
    // A running sum: copies 2, 1, 3 give 0, 2, 3, 6, so title 1 has position 2 alone and title 2
    // has 3 to 5.
    for (std::size_t t = 0; t < copiesOf.size(); ++t)
        firstCopy[t + 1] = firstCopy[t] + copiesOf[t];
    std::vector<const Copy*> byTitle(copies.size());
    {
        // next[t] is where title t's following copy goes. Copies are placed in the order they were
        // gathered, which keeps the shops' order; the pointers hold because `copies` grows no
        // more.
        std::vector<std::size_t> next(firstCopy.begin(), firstCopy.end() - 1);
        for (const Copy& copy : copies)
            byTitle[next[copy.place]++] = &copy;
    }

    // What each title shows, its shops' copies included: a segment whose titles show as they
    // did is kept.
    const std::size_t titles = built.order.size();
    std::vector<std::uint64_t> keys(titles);
    std::vector<bool> available(titles, false);
    for (std::size_t t = 0; t < titles; ++t) {
        // There is a first copy, since titles without one were dealt with above. Its hash starts
        // the key; each copy then mixes in its values, shop and availability, so a rental at one
        // shop changes the key even when the title is still in elsewhere.
        std::uint64_t key = byTitle[firstCopy[t]]->record->shownHash;
        bool in = false;
        for (std::size_t c = firstCopy[t]; c < firstCopy[t + 1]; ++c) {
            const Copy& copy = *byTitle[c];
            key = (key ^ copy.record->shownHash) * 0x100000001B3ull + copy.shop;
            key = key * 0x100000001B3ull + (copy.record->available ? 0x9E3779B97F4A7C15ull : 1);
            in = in || copy.record->available;
        }
        keys[t] = key;
        available[t] = in;
    }
    const std::size_t per = SEGMENT_ITEMS;
    // Rounded up, so the last segment may be short: 10 titles at 4 a segment would give 3, the
    // last with 2.
    const std::size_t count = (titles + per - 1) / per;
    const Segments before = built.shelf ? built.shelf->segments() : Segments();
    Segments kept(count);
    SegmentBuilders builders;
    for (std::size_t s = 0; s < count; ++s) {
        const std::size_t first = s * per;
        const std::size_t end = std::min(titles, first + per);
        // Sizes are compared first, since std::equal would read past a shorter list of old keys. A
        // last segment that gained titles is built again.
        if (s < before.size() && before[s]->keys().size() == end - first &&
            std::equal(keys.begin() + static_cast<long>(first),
                       keys.begin() + static_cast<long>(end), before[s]->keys().begin())) {
            kept[s] = before[s];
            continue;
        }
        SegmentInput input(kind);
        for (std::size_t t = first; t < end; ++t) {
            std::vector<ShopCopy> shops;
            shops.reserve(copiesOf[t]);
            for (std::size_t c = firstCopy[t]; c < firstCopy[t + 1]; ++c) {
                const Copy& copy = *byTitle[c];
                shops.push_back(
                    {shops_[copy.shop].name, copy.record->available, copy.record->code});
            }
            // Price and the other fields shown are those of the first shop by name; each ShopCopy
            // carries that shop's own availability and code.
            const std::vector<std::string_view> values =
                valuesOf(byTitle[firstCopy[t]]->record->values);
            input.add(values, available[t], keys[t], std::move(shops));
        }
        builders.build(s, std::move(input));
    }
    Segments segments = builders.finish();
    segments.resize(count);
    for (std::size_t s = 0; s < count; ++s) {
        // A segment not built this time is null here and takes the kept one.
        if (segments[s] == nullptr) segments[s] = kept[s];
    }
    built.shelf = std::make_shared<const CatalogueShelf>(kind, std::move(segments), available, per);
    return built.shelf;
}

void ChainCatalogue::rebuild() {
    std::vector<std::string> names;
    for (const Shop& shop : shops_)
        names.push_back(shop.name);
    // Built before the lock is taken, so requests wait for no more than the exchange of a pointer.
    // The version grows by 1 with each view.
    auto next = std::make_shared<const ChainCatalogueView>(
        ++version_, shelfOf(ItemKind::movie, movies_), shelfOf(ItemKind::game, games_),
        std::move(names));
    std::shared_ptr<const ChainCatalogueView> old;
    {
        const std::lock_guard<std::mutex> lock(currentMutex_);
        old = std::exchange(current_, std::move(next));
    }
    // The view before goes (if no request holds it) outside the lock.
}

}  // namespace merlanto
