/*
 * Builds and combines sets of ranks held in one of four forms: none, every rank below a count, a
 * sorted list, or one bit per rank. Lookups read through the views list_ and bits_, which point
 * either at memory held elsewhere or at the set's own vectors. A set in bits form also carries
 * before_, the running count per word that countBelow and at start from. The factories turn an
 * empty input into the none form, so the combining functions can tell an empty set by its count or
 * its form alike.
 */
#include "reading/item_sets.h"

#include <algorithm>
#include <bit>

namespace merlanto {

namespace {

// A set held by more than one item in this many is kept as bits: they then take less room than
// the list, and intersect at a word's speed.
constexpr std::size_t denseShare = 16;

// At 65,536 items the turning point is 4,096 ranks: as a list of 16-bit ranks they take 8,192
// bytes, the same as 65,536 bits. The floor of 64 keeps short sets as lists in small segments,
// where the share alone would let a handful through.
bool worthBits(std::size_t count, std::size_t items) {
    return count * denseShare >= items && count >= 64;
}

// The counting functions are compiled twice and chosen when the program starts: with the
// processor's own population count where it has one, and without it elsewhere. Not in a
// sanitizer's build, whose instrumented chooser would run before the sanitizer is ready.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__SANITIZE_THREAD__) && \
    !defined(__SANITIZE_ADDRESS__)
#define MERLANTO_POPCOUNT_CLONES [[gnu::target_clones("popcnt", "default")]]
#else
#define MERLANTO_POPCOUNT_CLONES
#endif

MERLANTO_POPCOUNT_CLONES
std::size_t popcountWords(const std::uint64_t* words, std::size_t count) {
    std::size_t total = 0;
    for (std::size_t i = 0; i < count; ++i)
        total += static_cast<std::size_t>(std::popcount(words[i]));
    return total;
}

// The total is stored before the word's own bits are added, so words with 3, 0 and 5 set bits give
// 0, 3, 3.
MERLANTO_POPCOUNT_CLONES
void countBefore(const std::uint64_t* words, std::size_t count, std::uint32_t* before) {
    std::uint32_t total = 0;
    for (std::size_t i = 0; i < count; ++i) {
        before[i] = total;
        total += static_cast<std::uint32_t>(std::popcount(words[i]));
    }
}

// With `held` false the other words are inverted first, which removes their items instead of
// keeping them: 1100 with 1010 leaves 1000 when held and 0100 when not.
MERLANTO_POPCOUNT_CLONES
std::size_t andWords(std::uint64_t* into, const std::uint64_t* other, std::size_t count,
                     bool held) {
    std::size_t total = 0;
    for (std::size_t i = 0; i < count; ++i) {
        into[i] &= held ? other[i] : ~other[i];
        total += static_cast<std::size_t>(std::popcount(into[i]));
    }
    return total;
}

int setBitsIn(std::uint64_t word) {
    return std::popcount(word);
}

// The position of the n-th set bit of a word, from 0.
int nthBit(std::uint64_t word, std::size_t n) {
    // Each step clears the lowest set bit, so after n steps the lowest one left is the answer: for
    // 10110 and n = 1, clearing bit 1 leaves 10100, and the result is 2. The word must have more
    // than n bits set.
    for (std::size_t i = 0; i < n; ++i)
        word &= word - 1;
    return std::countr_zero(word);
}

}  // namespace

// Rounds up, so 64 items take one word and 65 take two.
std::size_t wordsFor(std::size_t items) {
    return (items + 63) / 64;
}

std::size_t countBits(std::span<const std::uint64_t> words) {
    return popcountWords(words.data(), words.size());
}

ItemSet ItemSet::everyItem(std::size_t items) {
    ItemSet set;
    set.form_ = items == 0 ? Form::none : Form::every;
    set.count_ = items;
    return set;
}

ItemSet ItemSet::borrowedList(std::span<const Rank> ranks) {
    ItemSet set;
    set.form_ = ranks.empty() ? Form::none : Form::list;
    set.count_ = ranks.size();
    set.list_ = ranks;
    return set;
}

// `count` must equal the set bits of `bits`: it is taken as given, and countBelow returns it for
// ranks past the last word.
ItemSet ItemSet::borrowedBits(std::span<const std::uint64_t> bits, std::size_t count) {
    ItemSet set;
    set.form_ = count == 0 ? Form::none : Form::bits;
    set.count_ = count;
    set.bits_ = bits;
    if (count > 0) set.countWords();
    return set;
}

// The ranks must come sorted and without repeats, since holds and countBelow search them by halves
// and the count is the list's length.
ItemSet ItemSet::ownList(std::vector<Rank> ranks) {
    ItemSet set;
    set.ownedList_ = std::move(ranks);
    set.form_ = set.ownedList_.empty() ? Form::none : Form::list;
    set.count_ = set.ownedList_.size();
    // The view is taken from the member once it is filled. Moving the set later hands over the
    // vector's buffer, so the view still points at the right ranks; a copied set's view would
    // point into the set it came from.
    set.list_ = set.ownedList_;
    return set;
}

ItemSet ItemSet::ownBits(std::vector<std::uint64_t> bits) {
    ItemSet set;
    set.ownedBits_ = std::move(bits);
    set.count_ = countBits(set.ownedBits_);
    set.form_ = set.count_ == 0 ? Form::none : Form::bits;
    set.bits_ = set.ownedBits_;
    if (set.count_ > 0) set.countWords();
    return set;
}

void ItemSet::countWords() {
    before_.resize(bits_.size());
    countBefore(bits_.data(), bits_.size(), before_.data());
}

bool ItemSet::holds(std::size_t rank) const {
    switch (form_) {
        case Form::none:
            return false;
        case Form::every:
            return rank < count_;
        case Form::list:
            return std::binary_search(list_.begin(), list_.end(), static_cast<Rank>(rank));
        case Form::bits:
            break;
    }
    // The word is checked against the size first, so a rank past the stored words counts as not
    // held and is not read.
    return rank / 64 < bits_.size() && ((bits_[rank / 64] >> (rank % 64)) & 1) != 0;
}

std::size_t ItemSet::countBelow(std::size_t rank) const {
    switch (form_) {
        case Form::none:
            return 0;
        case Form::every:
            return std::min(rank, count_);
        case Form::list:
            // The comparison is made in std::size_t, so a `rank` of 65,536, one past the largest
            // Rank, gives the whole count instead of wrapping to 0.
            return static_cast<std::size_t>(
                std::lower_bound(list_.begin(), list_.end(), rank,
                                 [](Rank held, std::size_t wanted) { return held < wanted; }) -
                list_.begin());
        case Form::bits:
            break;
    }
    const std::size_t word = rank / 64;
    if (word >= bits_.size()) return count_;
    // Masks the bits under `rank` in its own word: rank 70 is bit 6 of word 1, so the mask keeps
    // the six bits of ranks 64 to 69. For a multiple of 64 the mask is 0 and before_ alone gives
    // the answer.
    const std::uint64_t below = (std::uint64_t{1} << (rank % 64)) - 1;
    return before_[word] + static_cast<std::size_t>(setBitsIn(bits_[word] & below));
}

// `n` must be less than count(); no form checks it.
Rank ItemSet::at(std::size_t n) const {
    switch (form_) {
        case Form::none:
        case Form::every:
            return static_cast<Rank>(n);
        case Form::list:
            return list_[n];
        case Form::bits:
            break;
    }
    // The last word with fewer than n + 1 bits before it holds the n-th.
    const auto word = static_cast<std::size_t>(
        std::upper_bound(before_.begin(), before_.end(), static_cast<std::uint32_t>(n)) -
        before_.begin() - 1);
    // A word without bits has the same before_ as the word after it, and the search steps past it:
    // with before_ 0, 3, 3 and n = 3 it ends at word 2, where the first set bit is wanted.
    return static_cast<Rank>(word * 64 +
                             static_cast<std::size_t>(nthBit(bits_[word], n - before_[word])));
}

ItemSet ItemSet::keepIf(const ItemSet& set, const ItemSet& other, bool held, std::size_t items) {
    if (set.form_ == Form::none) return {};
    if (set.form_ == Form::bits && other.form_ == Form::bits) {
        std::vector<std::uint64_t> bits(set.bits_.begin(), set.bits_.end());
        andWords(bits.data(), other.bits_.data(), std::min(bits.size(), other.bits_.size()), held);
        return ownBits(std::move(bits));
    }
    if (set.form_ == Form::every && other.form_ == Form::bits) {
        std::vector<std::uint64_t> bits(other.bits_.begin(), other.bits_.end());
        // Brought to the segment's full length before inverting, so that ranks past the other
        // set's words count as not held.
        bits.resize(wordsFor(set.count_), 0);
        if (!held) {
            // Inverting also sets the unused high bits of the last word, which would be counted as
            // items; with 70 items only the low six bits of the second word may stay.
            for (std::uint64_t& word : bits)
                word = ~word;
            // Only the items there are.
            if (set.count_ % 64 != 0) bits.back() &= (std::uint64_t{1} << (set.count_ % 64)) - 1;
        }
        return ownBits(std::move(bits));
    }
    std::vector<Rank> kept;
    // The other pairings go rank by rank. forEach visits in rising order, so `kept` is already
    // sorted as ownList needs.
    set.forEach([&](Rank rank) {
        if (other.holds(rank) == held) kept.push_back(rank);
    });
    if (worthBits(kept.size(), items)) {
        std::vector<std::uint64_t> bits(wordsFor(items), 0);
        for (const Rank rank : kept)
            bits[rank / 64] |= std::uint64_t{1} << (rank % 64);
        return ownBits(std::move(bits));
    }
    return ownList(std::move(kept));
}

ItemSet ItemSet::common(std::vector<const ItemSet*> sets, std::size_t items) {
    // A set of every item takes nothing away from an intersection, and without such sets the code
    // below has only lists and bits to handle.
    std::erase_if(sets, [](const ItemSet* set) { return set->form_ == Form::every; });
    if (sets.empty()) return everyItem(items);
    std::sort(sets.begin(), sets.end(),
              [](const ItemSet* a, const ItemSet* b) { return a->count_ < b->count_; });
    // An empty set has the lowest count and sorts to the front, so one check covers them all.
    if (sets.front()->empty()) return {};
    const ItemSet& smallest = *sets.front();
    if (sets.size() == 1) {
        // A view of the index's own set; a set the query made is copied, as it goes first.
        const bool owned = !smallest.ownedList_.empty() || !smallest.ownedBits_.empty();
        if (smallest.form_ == Form::list) {
            return owned ? ownList(smallest.ownedList_) : borrowedList(smallest.list_);
        }
        return owned ? ownBits(smallest.ownedBits_) : borrowedBits(smallest.bits_, smallest.count_);
    }
    if (smallest.form_ == Form::bits) {
        // The dense sets a word at a time, then the lists (a sparse availability may come first).
        std::vector<std::uint64_t> bits(smallest.bits_.begin(), smallest.bits_.end());
        for (std::size_t i = 1; i < sets.size(); ++i) {
            if (sets[i]->form_ == Form::bits) {
                // Reads as many words of the other set as the smallest has, so the bit sets of a
                // segment must all be of one length.
                andWords(bits.data(), sets[i]->bits_.data(), bits.size(), true);
            }
        }
        ItemSet kept = ownBits(std::move(bits));
        for (std::size_t i = 1; i < sets.size(); ++i) {
            // keepIf returns a set with its own memory, so `kept` can be replaced by a result
            // worked out from it. That result may turn into a list when few items remain.
            if (sets[i]->form_ == Form::list) kept = keepIf(kept, *sets[i], true, items);
        }
        return kept;
    }
    // From the smallest list, each rank looked up in the others: bits at once, lists from where
    // the last rank was found.
    std::vector<std::size_t> from(sets.size(), 0);
    std::vector<Rank> kept;
    for (const Rank rank : smallest.list_) {
        bool inAll = true;
        for (std::size_t i = 1; i < sets.size() && inAll; ++i) {
            const ItemSet& other = *sets[i];
            if (other.form_ == Form::bits) {
                inAll = ((other.bits_[rank / 64] >> (rank % 64)) & 1) != 0;
            } else {
                // Ranks rise, so a search never needs to go back: for 5 and 9 in the list 2, 5, 8,
                // 9 the first search stops at position 1 and the second starts there.
                const auto found = std::lower_bound(
                    other.list_.begin() + static_cast<long>(from[i]), other.list_.end(), rank);
                from[i] = static_cast<std::size_t>(found - other.list_.begin());
                inAll = found != other.list_.end() && *found == rank;
            }
        }
        if (inAll) kept.push_back(rank);
    }
    return ownList(std::move(kept));
}

ItemSet ItemSet::either(std::span<const ItemSet> sets, std::size_t items) {
    // Items held by several sets are counted once for each, so this is an upper bound: two equal
    // lists of 40 in a segment of 1,000 total 80 and go to bits, though 40 items remain.
    std::size_t total = 0;
    for (const ItemSet& set : sets)
        total += set.count_;
    if (worthBits(total, items)) {
        std::vector<std::uint64_t> bits(wordsFor(items), 0);
        for (const ItemSet& set : sets) {
            if (set.form_ == Form::bits) {
                for (std::size_t w = 0; w < set.bits_.size(); ++w)
                    bits[w] |= set.bits_[w];
            } else {
                set.forEach([&](Rank rank) { bits[rank / 64] |= std::uint64_t{1} << (rank % 64); });
            }
        }
        return ownBits(std::move(bits));
    }
    std::vector<Rank> ranks;
    ranks.reserve(total);
    for (const ItemSet& set : sets)
        set.forEach([&](Rank rank) { ranks.push_back(rank); });
    // Each set comes in order but their joined ranks do not, and unique drops only neighbouring
    // repeats, so the sort must come first.
    std::sort(ranks.begin(), ranks.end());
    ranks.erase(std::unique(ranks.begin(), ranks.end()), ranks.end());
    return ownList(std::move(ranks));
}

// Adds to what `bits` already holds, so several sets can be marked into the same words; the caller
// provides enough of them for the highest rank.
void ItemSet::markIn(std::span<std::uint64_t> bits) const {
    switch (form_) {
        case Form::none:
            return;
        case Form::every:
            for (std::size_t w = 0; w < count_ / 64; ++w)
                bits[w] = ~std::uint64_t{0};
            // The items past the last full word: 130 items fill two words and set two bits of the
            // third. With a multiple of 64 there is no such word to touch.
            if (count_ % 64 != 0) bits[count_ / 64] |= (std::uint64_t{1} << (count_ % 64)) - 1;
            return;
        case Form::bits:
            for (std::size_t w = 0; w < bits_.size(); ++w)
                bits[w] |= bits_[w];
            return;
        case Form::list:
            break;
    }
    for (const Rank rank : list_)
        bits[rank / 64] |= std::uint64_t{1} << (rank % 64);
}

}  // namespace merlanto
