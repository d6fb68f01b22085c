// The catalogue's shelves read from the record files, as the counter left them. Each shown field
// of a record is taken through one table per kind, in the order of the catalogue's field list:
// the change key and the shown item both go by it, so a field shown is a field compared.
#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "base/cp437.h"
#include "reading/catalogue.h"
#include "reading/catalogue_word_table.h"
#include "reading/shop_records.h"
#include "reading/utf8_writing.h"
#include "store/file_steps.h"
#include "store/record_file.h"
#include "store/records.h"

namespace merlanto {

namespace {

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
        mix(value.isText ? WordTable::hashOf(value.text)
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
    out += ratingWords(value.number);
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

// One segment's records as the file holds them now, from record `first` on: at most `per`.
struct SegmentRead {
    std::shared_ptr<const ShelfSegment> segment;  // null when no record was there
    std::vector<bool> available;
    bool kept = false;  // the segment before, which shows them as they are
};

template <class Record>
SegmentRead readSegment(std::string_view fileName, ItemKind kind, std::size_t first,
                        std::size_t per, const std::shared_ptr<const ShelfSegment>& before,
                        WordIndex words) {
    SegmentRead read;
    std::optional<RecordFile> file = RecordFile::openForReadingIfPresent(fileName, Record::size);
    if (!file) return read;
    Record record{};
    auto next = [&] {
        const std::span<const std::uint8_t> bytes = file->readNextIfWhole();
        if (bytes.empty()) return false;
        record.decode(bytes.template first<Record::size>());
        return true;
    };
    if (before != nullptr) {
        // A first quick pass: each record's key and availability. The same keys: the segment
        // before shows them as they are.
        std::vector<std::uint64_t> keys;
        keys.reserve(per);
        file->seekRecord(static_cast<std::int64_t>(first));
        while (keys.size() < per && next()) {
            keys.push_back(keyOf(record));
            read.available.push_back(isAvailable(record));
        }
        if (keys == before->keys()) {
            read.segment = before;
            read.kept = true;
            return read;
        }
        read.available.clear();
    }
    SegmentInput input(kind);
    file->seekRecord(static_cast<std::int64_t>(first));
    while (input.size() < per && next()) {
        addRecord(input, record, keyOf(record));
        read.available.push_back(isAvailable(record));
    }
    file->close();
    if (input.size() > 0) read.segment = std::make_shared<const ShelfSegment>(input, words);
    return read;
}

template <class Record>
CatalogueShelf readRecords(std::string_view fileName, ItemKind kind, const CatalogueShelf* before,
                           std::size_t per, WordIndex words) {
    std::size_t records = 0;
    {
        std::optional<RecordFile> file =
            RecordFile::openForReadingIfPresent(fileName, Record::size);
        if (file) records = static_cast<std::size_t>(file->sizeInRecords());
    }
    // The segments before, when they hold as many records each as these will.
    const Segments none;
    const Segments& old =
        before != nullptr && before->segmentItems() == per ? before->segments() : none;
    // Each segment read and built on its own, side by side with the others.
    const std::size_t count = (records + per - 1) / per;
    std::vector<SegmentRead> reads(count);
    forEachSegment(count, [&](std::size_t s) {
        reads[s] = readSegment<Record>(fileName, kind, s * per, per,
                                       s < old.size() ? old[s] : nullptr, words);
    });
    // A segment that found fewer records than the file held when the reading began ends the
    // shelf: the file was cut meanwhile, which its next reading sees.
    Segments segments;
    std::vector<bool> available;
    available.reserve(records);
    bool same = before != nullptr && count == old.size();
    for (std::size_t s = 0; s < count && reads[s].segment != nullptr; ++s) {
        const bool whole = reads[s].segment->size() == std::min(per, records - s * per);
        same = same && reads[s].kept && whole;
        segments.push_back(std::move(reads[s].segment));
        available.insert(available.end(), reads[s].available.begin(), reads[s].available.end());
        if (!whole) break;
    }
    same = same && segments.size() == count;
    // Only rentals and returns: the same segments, another availability.
    if (same) return before->withAvailability(available);
    return CatalogueShelf(kind, std::move(segments), available, per);
}

}  // namespace

CatalogueShelf readShelf(ItemKind kind, const CatalogueShelf* before, std::size_t segmentItems,
                         WordIndex words) {
    const std::size_t per = std::clamp<std::size_t>(segmentItems, 1, SEGMENT_ITEMS);
    if (kind == ItemKind::movie) {
        return readRecords<MovieRecord>(MOVIES_FILE, kind, before, per, words);
    }
    return readRecords<GameRecord>(GAMES_FILE, kind, before, per, words);
}

}  // namespace merlanto
