// The catalogue's shelves read from the record files, as the counter left them. Each shown field
// of a record is taken through one table per kind, in the order of the catalogue's field list:
// the change key and the shown item both go by it, so a field shown is a field compared.
#include <array>
#include <functional>
#include <string_view>

#include "base/cp437.h"
#include "reading/catalogue.h"
#include "reading/shop_records.h"
#include "store/file_steps.h"
#include "store/records.h"

namespace merlanto {

namespace {

// The counter's ratings, in the words a customer reads.
constexpr std::array<std::string_view, 4> ratingWords = {
    "No recomendada para menores de 7 años",
    "No recomendada para menores de 13 años",
    "No recomendada para menores de 18 años",
    "Apta para todos los públicos",
};

// A field as the record holds it: a stored text (code page 437) or a number.
struct RecordValue {
    std::string_view text{};
    std::int64_t number = 0;
    bool isText = true;
};

RecordValue textValue(std::string_view cp437) {
    return {cp437, 0, true};
}
RecordValue numberValue(std::int64_t number) {
    return {{}, number, false};
}

// How a record's value reads in the catalogue.
enum class Shown : std::uint8_t { text, number, rating };

template <class Record, class Field>
struct FieldSource {
    Field field;
    Shown shown;
    RecordValue (*of)(const Record&);
};

using MovieSource = FieldSource<MovieRecord, MovieField>;
using GameSource = FieldSource<GameRecord, GameField>;

constexpr std::array<MovieSource, MOVIE_FIELD_COUNT> movieSources = {{
    {MovieField::title, Shown::text,
     [](const MovieRecord& r) { return textValue(r.title.view()); }},
    {MovieField::year, Shown::number, [](const MovieRecord& r) { return numberValue(r.year); }},
    {MovieField::genre, Shown::text,
     [](const MovieRecord& r) { return textValue(r.genre.view()); }},
    {MovieField::duration, Shown::text,
     [](const MovieRecord& r) { return textValue(r.duration.view()); }},
    {MovieField::director, Shown::text,
     [](const MovieRecord& r) { return textValue(r.director.view()); }},
    {MovieField::cast, Shown::text, [](const MovieRecord& r) { return textValue(r.cast.view()); }},
    {MovieField::rating, Shown::rating, [](const MovieRecord& r) { return numberValue(r.rating); }},
    {MovieField::price, Shown::number, [](const MovieRecord& r) { return numberValue(r.price); }},
    {MovieField::code, Shown::number, [](const MovieRecord& r) { return numberValue(r.code); }},
}};

constexpr std::array<GameSource, GAME_FIELD_COUNT> gameSources = {{
    {GameField::name, Shown::text, [](const GameRecord& r) { return textValue(r.name.view()); }},
    {GameField::console, Shown::text,
     [](const GameRecord& r) { return textValue(r.console.view()); }},
    {GameField::price, Shown::number, [](const GameRecord& r) { return numberValue(r.price); }},
    {GameField::code, Shown::number, [](const GameRecord& r) { return numberValue(r.code); }},
}};

// Each table lists every field of its kind once, in the field list's order.
template <class Sources>
constexpr bool inFieldOrder(const Sources& sources) {
    for (std::size_t i = 0; i < sources.size(); ++i) {
        if (fieldIndex(sources[i].field) != i) return false;
    }
    return true;
}
static_assert(inFieldOrder(movieSources));
static_assert(inFieldOrder(gameSources));

template <class Record>
constexpr auto& sourcesOf() {
    if constexpr (std::is_same_v<Record, MovieRecord>) {
        return movieSources;
    } else {
        return gameSources;
    }
}

// Tells records apart by what the catalogue shows of them, their availability aside: two
// records with the same key show the same.
class ShownKey {
  public:
    void add(const RecordValue& value) {
        mix(value.isText ? std::hash<std::string_view>{}(value.text)
                         : static_cast<std::uint64_t>(value.number));
    }
    std::uint64_t value() const { return value_; }

  private:
    void mix(std::uint64_t part) {
        value_ = (value_ ^ part) * 0x100000001B3ull + 0x9E3779B97F4A7C15ull;
    }
    std::uint64_t value_ = 0xCBF29CE484222325ull;
};

template <class Record>
std::uint64_t keyOf(const Record& record) {
    ShownKey key;
    for (const auto& source : sourcesOf<Record>())
        key.add(source.of(record));
    return key.value();
}

std::string shownValue(const RecordValue& value, Shown shown) {
    switch (shown) {
        case Shown::text:
            return printableText(value.text);
        case Shown::number:
            return std::to_string(value.number);
        case Shown::rating:
            break;
    }
    if (value.number >= 1 && value.number <= 4) {
        return std::string(ratingWords[static_cast<std::size_t>(value.number - 1)]);
    }
    return {};
}

// Only the exact status word means rented, as at the counter.
bool isAvailable(const MovieRecord& movie) {
    return !(movie.status == MOVIE_RENTED);
}
bool isAvailable(const GameRecord& game) {
    return !(game.status == GAME_RENTED);
}

template <class Record>
CatalogueItem shownItem(const Record& record, ItemKind kind) {
    CatalogueItem item;
    item.kind = kind;
    item.available = isAvailable(record);
    for (const auto& source : sourcesOf<Record>())
        item.values.push_back(shownValue(source.of(record), source.shown));
    return item;
}

template <class Record>
CatalogueShelf readRecords(std::string_view fileName, ItemKind kind, const CatalogueShelf* before) {
    std::vector<std::uint64_t> keys;
    std::vector<bool> available;
    if (before != nullptr) {
        // A first quick pass: if every record shows as before, only availability changed.
        readShopRecords<Record>(fileName, [&](const Record& record, std::int64_t) {
            keys.push_back(keyOf(record));
            available.push_back(isAvailable(record));
        });
        if (before->showsRecords(keys)) return before->withAvailability(available);
        keys.clear();
    }
    std::vector<CatalogueItem> items;
    readShopRecords<Record>(fileName, [&](const Record& record, std::int64_t) {
        keys.push_back(keyOf(record));
        items.push_back(shownItem(record, kind));
    });
    return CatalogueShelf(kind, std::move(items), std::move(keys));
}

}  // namespace

CatalogueShelf readShelf(ItemKind kind, const CatalogueShelf* before) {
    if (kind == ItemKind::movie) return readRecords<MovieRecord>(MOVIES_FILE, kind, before);
    return readRecords<GameRecord>(GAMES_FILE, kind, before);
}

}  // namespace merlanto
