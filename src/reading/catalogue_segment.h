// One segment of a shelf: the items of up to 65,536 consecutive records, immutable once built,
// sorted by title and indexed by the words of their searched fields (every prefix of a word that
// many keys share has its items ready, so a one-letter search costs what a word does) and by the
// filters' keys. A shelf is a row of segments: a change of some records builds again only the
// segments that hold them, and the segments of a large shelf are built side by side.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "reading/catalogue_source.h"
#include "reading/item_sets.h"

namespace merlanto {

// The items of a segment as they come, in their recorded order.
class SegmentInput {
  public:
    explicit SegmentInput(ItemKind kind = ItemKind::movie);

    // One value per field of the kind, in UTF-8; `key` tells the item's shown fields apart
    // (0 when the items come from nowhere to compare with).
    void add(std::span<const std::string_view> values, bool available, std::uint64_t key = 0,
             std::vector<ShopCopy> shops = {});
    // For a reader that writes the values itself: each value appended to text(), then ended.
    std::string& text() { return texts_; }
    void endValue() { ends_.push_back(static_cast<std::uint32_t>(texts_.size())); }
    void endItem(bool available, std::uint64_t key, std::vector<ShopCopy> shops = {});

    ItemKind kind() const { return kind_; }
    std::size_t size() const { return available_.size(); }
    std::string_view value(std::size_t item, std::size_t field) const;
    bool available(std::size_t item) const { return available_[item]; }
    const std::vector<std::uint64_t>& keys() const { return keys_; }
    bool hasShops() const { return !shops_.empty(); }
    const std::vector<ShopCopy>& shops(std::size_t item) const { return shops_[item]; }
    void clear();

  private:
    ItemKind kind_;
    std::size_t fields_;
    std::string texts_;
    std::vector<std::uint32_t> ends_;  // the end of each value in texts_
    std::vector<bool> available_;
    std::vector<std::uint64_t> keys_;
    std::vector<std::vector<ShopCopy>> shops_;  // empty when no item has any
};

// Sorted keys, each with the set of items that hold it, and the prefixes that many keys share
// with theirs.
class KeyIndex {
  public:
    KeyIndex() = default;
    // Each key once, with its items in rank order without repeats; `items`: the segment's size.
    KeyIndex(std::vector<std::pair<std::string_view, std::span<const Rank>>> holders,
             std::size_t items, bool withPrefixes);

    ItemSet withKey(std::string_view key) const;
    ItemSet beginningWith(std::string_view prefix) const;

  private:
    struct StoredSet {
        std::uint32_t start = 0;  // into ranks_, or into bits_ for a dense one
        std::uint32_t count = 0;
        bool dense = false;
    };
    StoredSet store(const ItemSet& set);
    ItemSet view(const StoredSet& stored) const;
    std::string_view key(std::size_t k) const;
    std::string_view prefix(std::size_t p) const;

    std::size_t items_ = 0;
    std::string keyText_;
    std::vector<std::uint32_t> keyStarts_;  // one more than the keys
    std::vector<StoredSet> keySets_;
    std::string prefixText_;
    std::vector<std::uint32_t> prefixStarts_;
    std::vector<StoredSet> prefixSets_;
    std::vector<Rank> ranks_;
    std::vector<std::uint64_t> bits_;
};

// The first sixteen bytes of a folded title as two numbers that compare as the bytes do (a
// shorter title as if followed by zeros, which no folded text holds): titles are mostly told
// apart by them alone.
struct TitleKey {
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    auto operator<=>(const TitleKey&) const = default;
};
TitleKey titleKeyOf(std::string_view folded);

// A value a filter list offers, with how many items of the segment hold it.
struct ChoiceCount {
    std::string folded;
    std::string shown;
    std::size_t count = 0;
};

// When a segment indexes its items' words: as it is built, or when they are first asked for
// (or buildWords is called), so that a shelf can answer its first pages sooner.
enum class WordIndex : std::uint8_t { now, later };

class ShelfSegment {
  public:
    explicit ShelfSegment(const SegmentInput& input, WordIndex words = WordIndex::now);
    ShelfSegment(const ShelfSegment&) = delete;
    ShelfSegment& operator=(const ShelfSegment&) = delete;
    ~ShelfSegment() = default;

    ItemKind kind() const { return kind_; }
    std::size_t size() const { return recordOf_.size(); }

    // The item at a rank, its availability left to the shelf.
    CatalogueItem item(Rank rank) const;
    // The title folded (foldedText) into `folded`, worked out anew; its first bytes, kept.
    void foldTitle(Rank rank, std::string& folded) const;
    const TitleKey& titleKey(Rank rank) const { return titleKeys_[rank]; }
    std::int32_t year(Rank rank) const;
    // The rank of the segment's n-th record, and the reverse.
    Rank rankOf(std::size_t record) const { return rankOf_[record]; }
    std::size_t recordOf(Rank rank) const { return recordOf_[rank]; }
    const std::vector<std::uint64_t>& keys() const { return keys_; }

    // The items with a word that begins with `folded` (a folded word); the index of the words
    // is built first if it is not there yet.
    ItemSet wordsBeginning(std::string_view folded) const { return words().beginningWith(folded); }
    // Builds the index of the words now, unless it is there already (or another thread is
    // building it: then waits for it).
    void buildWords() const;
    // The items a filter keeps (filterKey in catalogue.cpp).
    ItemSet withFilter(std::string_view key) const { return filters_.withKey(key); }
    const std::vector<ChoiceCount>& choices(CatalogueChoice which) const;

  private:
    const KeyIndex& words() const;
    KeyIndex wordIndex() const;
    void indexFilters();

    ItemKind kind_;
    std::size_t fields_;
    // By record: each item's values of the fields that do not repeat (the title first), as a
    // length (one or two bytes) and the bytes, from the item's start.
    std::string texts_;
    std::vector<std::uint32_t> itemStart_;
    // Each field that repeats keeps its values once, and each record the number of its own.
    std::vector<std::vector<std::string>> repeated_;  // by field; empty for the others
    std::vector<std::uint16_t> repeatedOf_;           // by record, then field that repeats
    std::size_t repeatingFields_ = 0;
    std::vector<std::int32_t> yearOfValue_;  // each year's value as a number (movies)
    std::size_t yearAt_ = 0;                 // the year among the fields that repeat
    std::vector<std::uint16_t> recordOf_;
    std::vector<std::uint16_t> rankOf_;
    std::vector<TitleKey> titleKeys_;           // by rank
    std::vector<std::uint64_t> keys_;           // in the recorded order
    std::vector<std::vector<ShopCopy>> shops_;  // by rank; empty for one shop
    mutable std::once_flag wordsBuilt_;
    mutable KeyIndex words_;  // set once, under wordsBuilt_
    KeyIndex filters_;
    std::vector<ChoiceCount> genres_;
    std::vector<ChoiceCount> consoles_;
    std::vector<ChoiceCount> shopChoices_;
};

// The filters' keys, each kind under a prefix of its own: "g:" and the folded genre, "y:1997",
// "c:" and the folded console, "s:" a shop that has it, "a:" a shop where it is in.
std::string filterKey(char kind, std::string_view folded);

}  // namespace merlanto
