/*
 * Turns a run of records into a compact segment that can be searched by word and by filter.
 * SegmentInput gathers the values in one string; the ShelfSegment constructor then stores them by
 * record, sorts the titles and numbers the items by rank. Texts stay in record order while shops
 * and index sets go by rank, so recordOf_ is the bridge between the two. KeyIndex keeps sorted
 * keys, each with its set of ranks, and serves both the filters and the words. The filters are
 * indexed during construction, the words either then or on first use through buildWords.
 */
#include "reading/catalogue_segment.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <unordered_map>

#include "reading/catalogue_word_table.h"
#include "reading/search_words.h"

namespace merlanto {

namespace {

// A prefix that more keys than this begin has its items ready; a shorter run of keys is joined
// when it is asked for.
constexpr std::size_t widePrefix = 16;

// Writes the length readValue expects before a value: one byte below 128, otherwise the low seven
// bits with the top bit set, then the rest. A length of 300 becomes 172 and 2, read back as 44 + 2
// * 128. Two bytes reach no further than 32767, so a value must not be longer.
void appendLength(std::string& out, std::size_t length) {
    if (length < 0x80) {
        out += static_cast<char>(length);
    } else {
        out += static_cast<char>(0x80 | (length & 0x7F));
        out += static_cast<char>(length >> 7);
    }
}

// The value at `at`, and `at` moved past it.
std::string_view readValue(std::string_view texts, std::size_t& at) {
    // The cast to unsigned matters: where char is signed, a byte from 0x80 up would otherwise
    // widen to a huge length.
    std::size_t length = static_cast<unsigned char>(texts[at++]);
    if (length >= 0x80) {
        length = (length & 0x7F) |
                 (static_cast<std::size_t>(static_cast<unsigned char>(texts[at++])) << 7);
    }
    // A view into the caller's text, not a copy: it lasts as long as that text stays unchanged.
    const std::string_view value = texts.substr(at, length);
    at += length;
    return value;
}

// Reads the leading decimal digits. Text that does not start with a number, or a number too large
// for 32 bits, leaves 0.
std::int32_t numberIn(std::string_view text) {
    std::int32_t number = 0;
    std::from_chars(text.data(), text.data() + text.size(), number);
    return number;
}

// In UTF-8 the second and later bytes of a character have the form 10xxxxxx, which this mask picks
// out.
bool isContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The values a list offers, counted, each as its first item writes it.
class ChoiceCounter {
  public:
    // Values that fold alike share one entry, which keeps the first spelling and sums the counts:
    // "Drama" 3 times and then "DRAMA" twice gives "Drama" with 5. A value that folds to nothing
    // is not offered.
    void add(std::string folded, std::string_view shown, std::size_t count = 1) {
        if (folded.empty()) return;
        // The size before insertion is the index the new entry will take in counts_. The folded
        // text is read back through found because the argument has been given up to the map.
        const auto [found, added] = at_.try_emplace(std::move(folded), counts_.size());
        if (added) counts_.push_back({found->first, std::string(shown), 0});
        counts_[found->second].count += count;
    }
    // Empties counts_ while at_ still holds indexes into it, so nothing may be added afterwards.
    std::vector<ChoiceCount> take() { return std::move(counts_); }

  private:
    std::unordered_map<std::string, std::size_t> at_;
    std::vector<ChoiceCount> counts_;
};

}  // namespace

// The leading letter lets different filters share one KeyIndex without clashing: the same text
// under 'g' and 's' gives "g:text" and "s:text". Lookups must build their keys in the same way.
std::string filterKey(char kind, std::string_view folded) {
    std::string key;
    key.reserve(folded.size() + 2);
    key += kind;
    key += ':';
    key += folded;
    return key;
}

SegmentInput::SegmentInput(ItemKind kind) : kind_(kind), fields_(fieldsOf(kind).size()) {}

// Adds one whole item. Values missing at the end are stored as empty and surplus ones are ignored,
// so the item always closes exactly fields_ values, as value() needs.
void SegmentInput::add(std::span<const std::string_view> values, bool available, std::uint64_t key,
                       std::vector<ShopCopy> shops) {
    for (std::size_t f = 0; f < fields_; ++f) {
        if (f < values.size()) texts_ += values[f];
        endValue();
    }
    endItem(available, key, std::move(shops));
}

// Closes an item whose fields_ values have been ended already; a different number would shift the
// values of the items after it. shops_ is either empty or has one entry per item: if the third
// item is the first with shops, two empty entries are put in before its own.
void SegmentInput::endItem(bool available, std::uint64_t key, std::vector<ShopCopy> shops) {
    // The shops are kept for every item once one item has some.
    if (!shops.empty() && shops_.size() < available_.size()) shops_.resize(available_.size());
    // Has to follow the resize above, which counts on available_ holding just the items before
    // this one.
    available_.push_back(available);
    keys_.push_back(key);
    if (!shops_.empty() || !shops.empty()) shops_.push_back(std::move(shops));
}

// Values lie end to end, so one begins where the previous one ended. With 4 fields, item 2's field
// 1 is value 9 and starts at ends_[8]; the very first starts at 0.
std::string_view SegmentInput::value(std::size_t item, std::size_t field) const {
    const std::size_t at = item * fields_ + field;
    const std::uint32_t begin = at == 0 ? 0 : ends_[at - 1];
    return std::string_view(texts_).substr(begin, ends_[at] - begin);
}

// Kind and field count stay, so the same object can be filled again with items of its kind.
void SegmentInput::clear() {
    texts_.clear();
    ends_.clear();
    available_.clear();
    keys_.clear();
    shops_.clear();
}

// Sorts the keys and copies their text and ranks into a few shared blocks, so what the holders
// point to may go once this returns. Keys must be distinct, since withKey returns the set of a
// single entry.
KeyIndex::KeyIndex(std::vector<std::pair<std::string_view, std::span<const Rank>>> holders,
                   std::size_t items, bool withPrefixes)
    : items_(items) {
    std::sort(holders.begin(), holders.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    keyStarts_.reserve(holders.size() + 1);
    keySets_.reserve(holders.size());
    for (auto& [text, ranks] : holders) {
        keyStarts_.push_back(static_cast<std::uint32_t>(keyText_.size()));
        keyText_ += text;
        keySets_.push_back(store(ItemSet::borrowedList(ranks)));
    }
    // One extra start closes the last key, so key(k) can take its length from keyStarts_[k + 1]
    // without a special case.
    keyStarts_.push_back(static_cast<std::uint32_t>(keyText_.size()));
    // Without prefixes prefixSets_ stays empty; beginningWith still works, joining the sets of the
    // matching keys.
    if (!withPrefixes) {
        ranks_.shrink_to_fit();
        return;
    }

    // For each length, the runs of keys that begin alike; a run too short at one length is
    // shorter still at the next, so the lengths end where no run is wide.
    struct Wide {
        std::string prefix;
        StoredSet set;
    };
    std::vector<Wide> wide;
    for (std::size_t length = 1;; ++length) {
        bool anyWide = false;
        std::size_t k = 0;
        while (k < holders.size()) {
            const std::string_view first = holders[k].first;
            // A key shorter than this length cannot have such a prefix. It was part of the runs of
            // the shorter lengths.
            if (first.size() < length) {
                ++k;
                continue;
            }
            const std::string_view prefix = first.substr(0, length);
            std::size_t end = k + 1;
            while (end < holders.size() && holders[end].first.starts_with(prefix))
                ++end;
            // A prefix that ends inside a character is never asked for.
            const bool whole = first.size() == length || !isContinuationByte(first[length]);
            // Takes at least 17 keys. The check on the next byte drops a cut through a character:
            // after the first byte of "ñ" comes a continuation byte, so that one-byte prefix is
            // not stored.
            if (end - k > widePrefix && whole) {
                anyWide = true;
                std::vector<ItemSet> parts;
                parts.reserve(end - k);
                for (std::size_t i = k; i < end; ++i)
                    parts.push_back(view(keySets_[i]));
                wide.push_back({std::string(prefix), store(ItemSet::either(parts, items_))});
            }
            k = end;
        }
        if (!anyWide) break;
    }
    // Prefixes were found length by length, so "b" came before "ab"; the binary search in
    // beginningWith needs them in text order.
    std::sort(wide.begin(), wide.end(),
              [](const Wide& a, const Wide& b) { return a.prefix < b.prefix; });
    prefixStarts_.reserve(wide.size() + 1);
    for (Wide& one : wide) {
        prefixStarts_.push_back(static_cast<std::uint32_t>(prefixText_.size()));
        prefixText_ += one.prefix;
        prefixSets_.push_back(one.set);
    }
    prefixStarts_.push_back(static_cast<std::uint32_t>(prefixText_.size()));
    ranks_.shrink_to_fit();
    bits_.shrink_to_fit();
    keyText_.shrink_to_fit();
}

// Copies a set into the shared blocks in one of two forms. Bits cost the same however many items
// are set, so they are kept for sets of at least 64 items that hold a sixteenth of the segment.
// With 4096 items, 256 ranks become bits and 255 a list; with 500 items, 32 ranks pass the first
// test but not the second.
KeyIndex::StoredSet KeyIndex::store(const ItemSet& set) {
    StoredSet stored;
    stored.count = static_cast<std::uint32_t>(set.count());
    stored.dense = set.count() * 16 >= items_ && set.count() >= 64;
    if (stored.dense) {
        // An offset and not a pointer, because the blocks move as they grow. It counts 64-bit
        // words here and ranks in the list form.
        stored.start = static_cast<std::uint32_t>(bits_.size());
        bits_.resize(bits_.size() + wordsFor(items_), 0);
        set.forEach(
            [&](Rank rank) { bits_[stored.start + rank / 64] |= std::uint64_t{1} << (rank % 64); });
    } else {
        stored.start = static_cast<std::uint32_t>(ranks_.size());
        set.forEach([&](Rank rank) { ranks_.push_back(rank); });
    }
    return stored;
}

// The set borrows from this index's blocks, so it must not outlive the index.
ItemSet KeyIndex::view(const StoredSet& stored) const {
    if (stored.dense) {
        return ItemSet::borrowedBits(
            std::span<const std::uint64_t>(bits_).subspan(stored.start, wordsFor(items_)),
            stored.count);
    }
    return ItemSet::borrowedList(std::span<const Rank>(ranks_).subspan(stored.start, stored.count));
}

std::string_view KeyIndex::key(std::size_t k) const {
    return std::string_view(keyText_).substr(keyStarts_[k], keyStarts_[k + 1] - keyStarts_[k]);
}

std::string_view KeyIndex::prefix(std::size_t p) const {
    return std::string_view(prefixText_)
        .substr(prefixStarts_[p], prefixStarts_[p + 1] - prefixStarts_[p]);
}

// Binary search for the first key not below the wanted one. It is a match only if equal; otherwise
// the result is an empty set.
ItemSet KeyIndex::withKey(std::string_view wanted) const {
    std::size_t low = 0;
    std::size_t high = keySets_.size();
    while (low < high) {
        const std::size_t middle = (low + high) / 2;
        if (key(middle) < wanted) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    if (low == keySets_.size() || key(low) != wanted) return {};
    return view(keySets_[low]);
}

// With the keys "man", "mar", "marco" and "mesa", asking for "mar" gives first = 1 and end = 3, so
// the sets of "mar" and "marco" are joined. Both tests turn from false to true just once along the
// sorted keys, which is what lets firstWhere halve the range. An empty text matches all the keys.
ItemSet KeyIndex::beginningWith(std::string_view wanted) const {
    // The keys that begin with it lie between the first not below it and the first beyond
    // every text that begins with it.
    auto firstWhere = [&](auto&& beyond) {
        std::size_t low = 0;
        std::size_t high = keySets_.size();
        while (low < high) {
            const std::size_t middle = (low + high) / 2;
            if (beyond(key(middle))) {
                high = middle;
            } else {
                low = middle + 1;
            }
        }
        return low;
    };
    const std::size_t first = firstWhere([&](std::string_view k) { return k >= wanted; });
    const std::size_t end =
        firstWhere([&](std::string_view k) { return k > wanted && !k.starts_with(wanted); });
    if (first >= end) return {};
    if (end - first == 1) return view(keySets_[first]);
    // The same limit as in the constructor, so narrower runs do not look for a stored prefix.
    if (end - first > widePrefix) {
        std::size_t low = 0;
        std::size_t high = prefixSets_.size();
        while (low < high) {
            const std::size_t middle = (low + high) / 2;
            if (prefix(middle) < wanted) {
                low = middle + 1;
            } else {
                high = middle;
            }
        }
        // A prefix with no stored set falls through to the join below, which finds the same items
        // at a higher cost.
        if (low < prefixSets_.size() && prefix(low) == wanted) return view(prefixSets_[low]);
    }
    std::vector<ItemSet> parts;
    parts.reserve(end - first);
    for (std::size_t k = first; k < end; ++k)
        parts.push_back(view(keySets_[k]));
    return ItemSet::either(parts, items_);
}

// Packs the first 16 bytes of a title into two numbers, first byte highest, so comparing high and
// then low agrees with comparing the bytes. "abc" gives high = 0x6162630000000000 and low = 0. The
// zero padding puts a short title before a longer one that begins with it.
TitleKey titleKeyOf(std::string_view folded) {
    std::array<unsigned char, 16> bytes{};
    std::memcpy(bytes.data(), folded.data(), std::min(bytes.size(), folded.size()));
    TitleKey key;
    for (std::size_t i = 0; i < 8; ++i) {
        key.high = key.high << 8 | bytes[i];
        key.low = key.low << 8 | bytes[8 + i];
    }
    return key;
}

// Works in an order the later steps rely on: store the values, sort the titles into ranks, move
// the shops into rank order, index the filters, then perhaps the words. Nothing here points into
// the input afterwards. Record numbers and ranks are kept in 16 bits, so the input may hold at
// most 65536 records.
ShelfSegment::ShelfSegment(const SegmentInput& input, WordIndex words)
    : kind_(input.kind()), fields_(fieldsOf(input.kind()).size()) {
    const std::size_t count = input.size();
    const std::span<const CatalogueField> fields = fieldsOf(kind_);
    // The width of a row in repeatedOf_, where record r starts at r * repeatingFields_. A movie
    // has five such fields and a game two.
    for (const CatalogueField& field : fields)
        repeatingFields_ += field.repeats ? 1 : 0;

    // The values in the recorded order: those that repeat by their numbers, the others as they
    // are, each record's after the record before.
    std::vector<WordTable> values(fields_);
    // Measures texts_ before filling it, so that it is allocated once. The 1 or 2 bytes added per
    // value must match what appendLength writes.
    std::size_t textBytes = 0;
    for (std::size_t record = 0; record < count; ++record) {
        for (std::size_t f = 0; f < fields_; ++f) {
            if (fields[f].repeats) continue;
            const std::size_t length = input.value(record, f).size();
            textBytes += length + (length < 0x80 ? 1 : 2);
        }
    }
    texts_.reserve(textBytes);
    itemStart_.reserve(count);
    repeatedOf_.reserve(count * repeatingFields_);
    for (std::size_t record = 0; record < count; ++record) {
        // Where the record's first non-repeating value starts. The values behind it carry no field
        // number, so they can only be read one after another in field order.
        itemStart_.push_back(static_cast<std::uint32_t>(texts_.size()));
        for (std::size_t f = 0; f < fields_; ++f) {
            const std::string_view value = input.value(record, f);
            if (fields[f].repeats) {
                // Values are numbered per field, so the same number means different texts in two
                // fields.
                repeatedOf_.push_back(static_cast<std::uint16_t>(values[f].numberOf(value)));
            } else {
                appendLength(texts_, value.size());
                texts_ += value;
            }
        }
    }
    // Indexed by field and then by value number; the entries of fields that do not repeat stay
    // empty.
    repeated_.resize(fields_);
    for (std::size_t f = 0; f < fields_; ++f) {
        repeated_[f].reserve(values[f].size());
        for (std::uint32_t v = 0; v < values[f].size(); ++v)
            repeated_[f].emplace_back(values[f].text(v));
    }
    if (kind_ == ItemKind::movie) {
        // Each year's value read as a number once.
        for (const std::string& value : repeated_[fieldIndex(MovieField::year)])
            yearOfValue_.push_back(numberIn(value));
        // The year's column within a row of repeatedOf_: the number of repeating fields listed
        // before it. Only the title comes first and it does not repeat, so the column is 0, and
        // record 3's year number is at 3 * 5 + 0 = 15.
        yearAt_ = static_cast<std::size_t>(std::count_if(
            fields.begin(), fields.begin() + static_cast<long>(fieldIndex(MovieField::year)),
            [](const CatalogueField& field) { return field.repeats; }));
    }
    keys_ = input.keys();

    // The catalogue's order: by folded title, equal titles as they were recorded.
    std::string titles;
    std::vector<std::uint32_t> titleEnd;
    titleEnd.reserve(count);
    FoldedWords folded;
    for (std::size_t record = 0; record < count; ++record) {
        const std::size_t titleStart = titles.size();
        // Field 0 is the title in both kinds. Its folded words are joined by single spaces, so a
        // title without words becomes empty and sorts first.
        folded.restart(input.value(record, 0));
        for (std::string_view word = folded.next(); !word.empty(); word = folded.next()) {
            if (titles.size() > titleStart) titles += ' ';
            titles += word;
        }
        titleEnd.push_back(static_cast<std::uint32_t>(titles.size()));
    }
    auto titleOf = [&](std::size_t record) {
        const std::uint32_t begin = record == 0 ? 0 : titleEnd[record - 1];
        return std::string_view(titles).substr(begin, titleEnd[record] - begin);
    };
    struct Placed {
        TitleKey key;
        std::uint32_t record;
    };
    std::vector<Placed> placed;
    placed.reserve(count);
    for (std::size_t record = 0; record < count; ++record)
        placed.push_back({titleKeyOf(titleOf(record)), static_cast<std::uint32_t>(record)});
    // The packed key settles the order unless the first 16 bytes agree, and only then are whole
    // titles compared. The record number comes last because std::sort does not keep equal elements
    // in place by itself.
    std::sort(placed.begin(), placed.end(), [&](const Placed& a, const Placed& b) {
        if (a.key != b.key) return a.key < b.key;
        const std::string_view first = titleOf(a.record);
        const std::string_view second = titleOf(b.record);
        if (first != second) return first < second;
        return a.record < b.record;
    });
    recordOf_.resize(count);
    rankOf_.resize(count);
    titleKeys_.resize(count);
    // recordOf_ and rankOf_ undo each other. Titles recorded as "c", "a", "b" give recordOf_ = 1,
    // 2, 0 and rankOf_ = 2, 0, 1.
    for (std::size_t rank = 0; rank < count; ++rank) {
        recordOf_[rank] = static_cast<std::uint16_t>(placed[rank].record);
        rankOf_[placed[rank].record] = static_cast<std::uint16_t>(rank);
        titleKeys_[rank] = placed[rank].key;
    }
    placed = {};
    titles = {};
    titleEnd = {};
    // Unlike the texts, shops are stored by rank: readers use shops_[rank] directly, without going
    // through recordOf_.
    if (input.hasShops()) {
        shops_.resize(count);
        for (std::size_t rank = 0; rank < count; ++rank)
            shops_[rank] = input.shops(recordOf_[rank]);
    }
    indexFilters();
    if (words == WordIndex::now) buildWords();
}

// Callers that arrive together wait for a single build and then share its result. If the build
// throws, the flag stays unset and the next call tries again.
void ShelfSegment::buildWords() const {
    std::call_once(wordsBuilt_, [this] { words_ = wordIndex(); });
}

const KeyIndex& ShelfSegment::words() const {
    buildWords();
    return words_;
}

// Turns the lists of words by record into lists of ranks by word. It reads the segment's own
// stored values and not the input, which is why it can run long after construction. A first pass
// numbers and counts the words; the counts then give each word its exact place in one block.
KeyIndex ShelfSegment::wordIndex() const {
    const std::size_t count = size();
    const std::span<const CatalogueField> fields = fieldsOf(kind_);
    // The words of the searched fields, by number, each once for each record that holds it, in
    // the recorded order; the words of a value that repeats found once.
    WordTable words;
    std::vector<std::uint32_t> wordsOf;  // by record, from wordsEnd of the record before
    wordsOf.reserve(count * 16);
    std::vector<std::uint32_t> wordsEnd;
    wordsEnd.reserve(count);
    struct Holders {
        std::uint32_t lastRecord = 0;  // the last record that held the word, + 1
        // Counts records and not occurrences, so it is also the length of the word's list of
        // ranks.
        std::uint32_t count = 0;
    };
    std::vector<Holders> holdersOf;  // by word
    auto numberOf = [&](std::string_view word) {
        const std::uint32_t number = words.numberOf(word);
        // The table numbers new words consecutively, so a number equal to the size means a word
        // not met before.
        if (number == holdersOf.size()) holdersOf.emplace_back();
        return number;
    };
    auto hold = [&](std::uint32_t word, std::size_t record) {
        Holders& holders = holdersOf[word];
        // A word found in both the title and the cast is kept once for the record. Comparing with
        // the last record is enough because records are visited in order, and the + 1 leaves 0 to
        // mean none yet.
        if (holders.lastRecord == record + 1) return;
        holders.lastRecord = static_cast<std::uint32_t>(record + 1);
        ++holders.count;
        wordsOf.push_back(word);
    };
    std::vector<std::vector<std::vector<std::uint32_t>>> valueWords(fields_);
    // Kept apart from the word lists because a value may have no words: an empty list alone would
    // not tell whether it has been folded.
    std::vector<std::vector<bool>> valueFolded(fields_);
    for (std::size_t f = 0; f < fields_; ++f) {
        if (fields[f].repeats && fields[f].searched) {
            valueWords[f].resize(repeated_[f].size());
            valueFolded[f].resize(repeated_[f].size(), false);
        }
    }
    FoldedWords folded;
    for (std::size_t record = 0; record < count; ++record) {
        std::size_t repeated = record * repeatingFields_;
        std::size_t at = itemStart_[record];
        for (std::size_t f = 0; f < fields_; ++f) {
            if (fields[f].repeats) {
                // The counter moves on before the test for searched fields; otherwise the next
                // repeating field would read this one's number.
                const std::size_t value = repeatedOf_[repeated++];
                if (!fields[f].searched) continue;
                std::vector<std::uint32_t>& numbers = valueWords[f][value];
                if (!valueFolded[f][value]) {
                    folded.restart(repeated_[f][value]);
                    for (std::string_view word = folded.next(); !word.empty(); word = folded.next())
                        numbers.push_back(numberOf(word));
                    valueFolded[f][value] = true;
                }
                for (const std::uint32_t word : numbers)
                    hold(word, record);
                continue;
            }
            // Read even when the field is not searched, since reading is what moves `at` on to the
            // next value.
            const std::string_view value = readValue(texts_, at);
            if (!fields[f].searched) continue;
            folded.restart(value);
            for (std::string_view word = folded.next(); !word.empty(); word = folded.next())
                hold(numberOf(word), record);
        }
        wordsEnd.push_back(static_cast<std::uint32_t>(wordsOf.size()));
    }

    // Each word's items in rank order, all in one block.
    std::vector<std::uint32_t> holdersStart(holdersOf.size() + 1, 0);
    // Running totals: counts of 2, 1 and 3 give starts of 0, 2, 3 and 6, the last being the size
    // of the block.
    for (std::size_t word = 0; word < holdersOf.size(); ++word)
        holdersStart[word + 1] = holdersStart[word] + holdersOf[word].count;
    std::vector<Rank> wordRanks(holdersStart.back());
    {
        std::vector<std::uint32_t> next(holdersStart.begin(), holdersStart.end() - 1);
        // Going through the ranks upwards leaves each word's list sorted. `next` holds the free
        // place of each word and moves on with every rank written.
        for (std::size_t rank = 0; rank < count; ++rank) {
            const std::size_t record = recordOf_[rank];
            const std::uint32_t begin = record == 0 ? 0 : wordsEnd[record - 1];
            for (std::uint32_t w = begin; w < wordsEnd[record]; ++w)
                wordRanks[next[wordsOf[w]]++] = static_cast<Rank>(rank);
        }
    }
    wordsOf = {};
    std::vector<std::pair<std::string_view, std::span<const Rank>>> wordHolders;
    wordHolders.reserve(holdersOf.size());
    for (std::uint32_t word = 0; word < holdersOf.size(); ++word) {
        wordHolders.emplace_back(words.text(word), std::span<const Rank>(wordRanks).subspan(
                                                       holdersStart[word], holdersOf[word].count));
    }
    return KeyIndex(std::move(wordHolders), count, true);
}

// Gives each filter value its set of ranks under a filterKey, and collects the values the lists
// offer. It needs recordOf_, repeatedOf_ and the shops by rank, so the constructor calls it after
// the sort.
void ShelfSegment::indexFilters() {
    const std::size_t count = size();
    const std::span<const CatalogueField> fields = fieldsOf(kind_);
    // The filters' keys, and the values the lists offer. A field that repeats is keyed by its
    // values kept once: the items of each value, then the values that fold alike together.
    std::unordered_map<std::string, std::vector<Rank>> filterSets;
    ChoiceCounter genres;
    ChoiceCounter consoles;
    ChoiceCounter shops;
    auto byValue = [&](std::size_t field) {
        // The field's column in a row of repeatedOf_: 1 for a movie's genre, which follows the
        // year, and 0 for a game's console.
        std::size_t at = 0;
        for (std::size_t f = 0; f < field; ++f)
            at += fields[f].repeats ? 1 : 0;
        std::vector<std::vector<Rank>> holders(repeated_[field].size());
        for (std::size_t rank = 0; rank < count; ++rank) {
            const std::size_t record = recordOf_[rank];
            holders[repeatedOf_[record * repeatingFields_ + at]].push_back(static_cast<Rank>(rank));
        }
        return holders;
    };
    auto addValues = [&](std::size_t field, char kind, ChoiceCounter* offered) {
        std::vector<std::vector<Rank>> holders = byValue(field);
        for (std::size_t v = 0; v < holders.size(); ++v) {
            const std::string& value = repeated_[field][v];
            // Years are keyed by their number, so "1999" gives "y:1999" and a value that does not
            // start with a number gives "y:0".
            std::string key = kind == 'y' ? std::to_string(numberIn(value)) : foldedText(value);
            std::vector<Rank>& set = filterSets[filterKey(kind, key)];
            // The ranks of one value are in order already. Sorting is needed only when another
            // spelling has filled the set before; a rank cannot appear twice, as an item has one
            // value per field.
            const bool sorted = set.empty();
            set.insert(set.end(), holders[v].begin(), holders[v].end());
            if (!sorted) std::sort(set.begin(), set.end());
            if (offered != nullptr) offered->add(std::move(key), value, holders[v].size());
        }
    };
    if (kind_ == ItemKind::movie) {
        addValues(fieldIndex(MovieField::genre), 'g', &genres);
        addValues(fieldIndex(MovieField::year), 'y', nullptr);
    } else {
        addValues(fieldIndex(GameField::console), 'c', &consoles);
    }
    if (!shops_.empty()) {
        for (std::size_t rank = 0; rank < count; ++rank) {
            for (const ShopCopy& copy : shops_[rank]) {
                std::string shop = foldedText(copy.shop);
                // 's' collects the items the shop has a copy of, 'a' those with a copy available
                // there. An item with one rented copy is thus under 's' alone.
                for (const char kind : {'s', 'a'}) {
                    if (kind == 'a' && !copy.available) continue;
                    std::vector<Rank>& set = filterSets[filterKey(kind, shop)];
                    // Several copies in one shop add the item once; ranks come in order, so
                    // looking at the last one is enough.
                    if (set.empty() || set.back() != rank) set.push_back(static_cast<Rank>(rank));
                }
                // Comes after the loop because it gives the folded name away. The count goes up
                // per copy, not per item.
                shops.add(std::move(shop), copy.shop);
            }
        }
    }
    std::vector<std::pair<std::string_view, std::span<const Rank>>> filterHolders;
    filterHolders.reserve(filterSets.size());
    // These views point into filterSets, which has to stay unchanged until KeyIndex has copied
    // them.
    for (auto& [key, set] : filterSets)
        filterHolders.emplace_back(key, set);
    filters_ = KeyIndex(std::move(filterHolders), count, false);
    genres_ = genres.take();
    consoles_ = consoles.take();
    shopChoices_ = shops.take();
}

const std::vector<ChoiceCount>& ShelfSegment::choices(CatalogueChoice which) const {
    switch (which) {
        case CatalogueChoice::genres:
            return genres_;
        case CatalogueChoice::consoles:
            return consoles_;
        case CatalogueChoice::shops:
            break;
    }
    return shopChoices_;
}

// 0 when the segment has no years, as for games, and also when the year's text does not start with
// a number.
std::int32_t ShelfSegment::year(Rank rank) const {
    if (yearOfValue_.empty()) return 0;
    const std::size_t record = recordOf_[rank];
    return yearOfValue_[repeatedOf_[record * repeatingFields_ + yearAt_]];
}

void ShelfSegment::foldTitle(Rank rank, std::string& folded) const {
    // The title is the first field and does not repeat, so it is the first value at the item's
    // start.
    std::size_t at = itemStart_[recordOf_[rank]];
    folded.clear();
    appendFoldedWords(folded, readValue(texts_, at));
}

// Puts an item together again by the same walk through the fields as the constructor's: repeating
// values from the record's row, the others read in turn from texts_. Both orders have to stay the
// same.
CatalogueItem ShelfSegment::item(Rank rank) const {
    const std::span<const CatalogueField> fields = fieldsOf(kind_);
    CatalogueItem item;
    item.kind = kind_;
    item.values.reserve(fields_);
    const std::size_t record = recordOf_[rank];
    std::size_t at = itemStart_[record];
    std::size_t repeated = record * repeatingFields_;
    const std::string_view texts(texts_);
    for (std::size_t f = 0; f < fields_; ++f) {
        if (fields[f].repeats) {
            item.values.push_back(repeated_[f][repeatedOf_[repeated++]]);
        } else {
            item.values.emplace_back(readValue(texts, at));
        }
    }
    if (!shops_.empty()) item.shops = shops_[rank];
    return item;
}

}  // namespace merlanto
