// Sets of the items of one shelf segment (at most 65,536 items, each known by its rank in the
// segment's title order): every item, a sorted list of ranks, or one bit per item where many
// items belong. A query's answer is such a set for each segment, worked out from the index's own
// sets without a pass over every item: intersections start from the smallest set, counts come
// from the lists' lengths or the processor's population count, and the n-th item is found from
// counts kept per 64 items.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace merlanto {

using Rank = std::uint16_t;
inline constexpr std::size_t SEGMENT_ITEMS = 65536;

// Bits over `items` ranks, in 64-bit words.
std::size_t wordsFor(std::size_t items);
// The set bits of the words (with the processor's population count where it has one).
std::size_t countBits(std::span<const std::uint64_t> words);

class ItemSet {
  public:
    ItemSet() = default;  // no item
    // Moved, never copied: a set that owns its ranks or bits is looked at through views of them.
    ItemSet(ItemSet&&) = default;
    ItemSet& operator=(ItemSet&&) = default;
    ItemSet(const ItemSet&) = delete;
    ItemSet& operator=(const ItemSet&) = delete;
    ~ItemSet() = default;
    static ItemSet everyItem(std::size_t items);
    // Borrowed: the index that holds the ranks or the bits outlives the set.
    static ItemSet borrowedList(std::span<const Rank> ranks);
    static ItemSet borrowedBits(std::span<const std::uint64_t> bits, std::size_t count);
    static ItemSet ownList(std::vector<Rank> ranks);
    static ItemSet ownBits(std::vector<std::uint64_t> bits);

    std::size_t count() const { return count_; }
    bool empty() const { return count_ == 0; }
    bool holds(std::size_t rank) const;
    // How many of the set's items rank below `rank`.
    std::size_t countBelow(std::size_t rank) const;
    // The rank of the set's n-th item, from 0.
    Rank at(std::size_t n) const;

    // Calls visit(rank) for each of the set's items, in rank order.
    template <class Visit>
    void forEach(Visit&& visit) const {
        switch (form_) {
            case Form::none:
                return;
            case Form::every:
                for (std::size_t rank = 0; rank < count_; ++rank)
                    visit(static_cast<Rank>(rank));
                return;
            case Form::list:
                for (const Rank rank : list_)
                    visit(rank);
                return;
            case Form::bits:
                break;
        }
        for (std::size_t w = 0; w < bits_.size(); ++w) {
            for (std::uint64_t word = bits_[w]; word != 0; word &= word - 1)
                visit(static_cast<Rank>(w * 64 + static_cast<std::size_t>(std::countr_zero(word))));
        }
    }

    // The items of every set at once, from the smallest; `items` is the segment's size.
    static ItemSet common(std::vector<const ItemSet*> sets, std::size_t items);
    // The items of `set` that `other` holds, or does not hold.
    static ItemSet keepIf(const ItemSet& set, const ItemSet& other, bool held, std::size_t items);
    // The items of any of the sets.
    static ItemSet either(std::span<const ItemSet> sets, std::size_t items);
    // Sets the bit of each of the set's items in `bits` (one bit per rank).
    void markIn(std::span<std::uint64_t> bits) const;

  private:
    enum class Form : std::uint8_t { none, every, list, bits };

    // Counts kept per 64 items, for countBelow and at over bits.
    void countWords();

    Form form_ = Form::none;
    std::size_t count_ = 0;
    std::span<const Rank> list_;
    std::span<const std::uint64_t> bits_;
    std::vector<Rank> ownedList_;
    std::vector<std::uint64_t> ownedBits_;
    std::vector<std::uint32_t> before_;  // set bits before each word
};

}  // namespace merlanto
