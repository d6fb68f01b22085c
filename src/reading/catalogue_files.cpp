// The catalogue's shelves read from the record files, as the counter left them. Each shown field
// of a record is taken through one table per kind, in the order of the catalogue's field list:
// the change key and the shown item both go by it, so a field shown is a field compared.
#include <algorithm>
#include <array>
#include <functional>
#include <string_view>

#include "base/cp437.h"
#include "reading/catalogue.h"
#include "reading/shop_records.h"
#include "reading/utf8_writing.h"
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

// A stored text as the screen shows it, in UTF-8: a control byte as its glyph.
void appendPrintable(std::string& out, std::string_view cp437) {
    std::size_t run = 0;
    for (std::size_t i = 0; i < cp437.size(); ++i) {
        const auto value = static_cast<unsigned char>(cp437[i]);
        if (value >= 0x20 && value < 0x7F) continue;
        out.append(cp437.substr(run, i - run));
        appendUtf8(out, cp437Glyphs[value]);
        run = i + 1;
    }
    out.append(cp437.substr(run));
}

void appendShown(std::string& out, const RecordValue& value, Shown shown) {
    switch (shown) {
        case Shown::text:
            appendPrintable(out, value.text);
            return;
        case Shown::number:
            out += std::to_string(value.number);
            return;
        case Shown::rating:
            break;
    }
    if (value.number >= 1 && value.number <= 4) {
        out += ratingWords[static_cast<std::size_t>(value.number - 1)];
    }
}

// Only the exact status word means rented, as at the counter.
bool isAvailable(const MovieRecord& movie) {
    return !(movie.status == MOVIE_RENTED);
}
bool isAvailable(const GameRecord& game) {
    return !(game.status == GAME_RENTED);
}

template <class Record>
void addRecord(SegmentInput& input, const Record& record, std::uint64_t key) {
    for (const auto& source : sourcesOf<Record>()) {
        appendShown(input.text(), source.of(record), source.shown);
        input.endValue();
    }
    input.endItem(isAvailable(record), key);
}

// Whether a segment of `per` records shows the records from `from` as they are now: a full one
// may be followed by more, the last must still be the last.
bool sameKeys(const ShelfSegment& segment, const std::vector<std::uint64_t>& keys, std::size_t from,
              std::size_t per) {
    const std::vector<std::uint64_t>& held = segment.keys();
    return from + held.size() <= keys.size() &&
           std::equal(held.begin(), held.end(), keys.begin() + static_cast<long>(from)) &&
           (from + held.size() == keys.size() || held.size() == per);
}

template <class Record>
CatalogueShelf readRecords(std::string_view fileName, ItemKind kind, const CatalogueShelf* before,
                           std::size_t per) {
    // The segments of the shelf before that still show their records as they are.
    Segments kept;
    if (before != nullptr && before->segmentItems() == per) {
        // A first quick pass: each record's key and availability.
        std::vector<std::uint64_t> keys;
        std::vector<bool> available;
        readShopRecords<Record>(fileName, [&](const Record& record, std::int64_t) {
            keys.push_back(keyOf(record));
            available.push_back(isAvailable(record));
        });
        const Segments& old = before->segments();
        const std::size_t count = (keys.size() + per - 1) / per;
        kept.resize(count);
        bool changed = count != old.size();
        for (std::size_t s = 0; s < count; ++s) {
            if (s < old.size() && sameKeys(*old[s], keys, s * per, per)) {
                kept[s] = old[s];
            } else {
                changed = true;
            }
        }
        // Only rentals and returns: the same segments, another availability.
        if (!changed) return before->withAvailability(available);
    }
    // The records of the segments to build, read again; those of the segments kept are
    // skipped, their availability taken.
    std::vector<bool> available;
    SegmentBuilders builders;
    SegmentInput input(kind);
    std::size_t records = 0;
    readShopRecords<Record>(fileName, [&](const Record& record, std::int64_t) {
        const std::size_t s = records / per;
        available.push_back(isAvailable(record));
        if (s >= kept.size() || kept[s] == nullptr) {
            addRecord(input, record, keyOf(record));
            if (input.size() == per) {
                builders.build(s, std::move(input));
                input = SegmentInput(kind);
            }
        }
        ++records;
    });
    if (input.size() > 0) builders.build(records / per, std::move(input));
    Segments segments = builders.finish();
    segments.resize((records + per - 1) / per);
    for (std::size_t s = 0; s < segments.size(); ++s) {
        if (segments[s] == nullptr && s < kept.size()) segments[s] = kept[s];
        // A file that changed between the two passes is read whole.
        const std::size_t holds = std::min(per, records - s * per);
        if (segments[s] == nullptr || segments[s]->size() != holds) {
            return readRecords<Record>(fileName, kind, nullptr, per);
        }
    }
    return CatalogueShelf(kind, std::move(segments), available, per);
}

}  // namespace

CatalogueShelf readShelf(ItemKind kind, const CatalogueShelf* before, std::size_t segmentItems) {
    const std::size_t per = std::clamp<std::size_t>(segmentItems, 1, SEGMENT_ITEMS);
    if (kind == ItemKind::movie) return readRecords<MovieRecord>(MOVIES_FILE, kind, before, per);
    return readRecords<GameRecord>(GAMES_FILE, kind, before, per);
}

}  // namespace merlanto
