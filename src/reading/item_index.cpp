/*
 * Builds a sorted index from keys to item numbers and answers lookups with bit sets. The
 * constructor puts all lists end to end in postings_, with starts_ marking where each begins, and
 * adds a bit set for keys with many holders. itemsWith merges whichever form a key has into one
 * result, which callers can combine through keepCommon.
 */
#include "reading/item_index.h"

#include <algorithm>

namespace merlanto {

namespace {

// A key that at least one item in this many holds keeps its items as bits as well.
constexpr std::size_t denseShare = 16;

std::size_t blocksFor(std::size_t items) {
    return (items + 63) / 64;
}

}  // namespace

ItemBits noItems(std::size_t items) {
    return ItemBits(blocksFor(items), 0);
}

ItemBits allItems(std::size_t items) {
    ItemBits bits(blocksFor(items), ~std::uint64_t{0});
    // With 70 items the last block keeps 70 % 64 = 6 bits, the value 63. A multiple of 64 needs no
    // trimming, and the test also keeps back() from being called on the empty vector of 0 items.
    if (items % 64 != 0) bits.back() = (std::uint64_t{1} << (items % 64)) - 1;
    return bits;
}

void setItem(ItemBits& bits, std::size_t item) {
    bits[item / 64] |= std::uint64_t{1} << (item % 64);
}

bool holdsItem(const ItemBits& bits, std::size_t item) {
    return ((bits[item / 64] >> (item % 64)) & 1) != 0;
}

// Both sets must be made for the same number of items, as other is read up to the length of bits.
void keepCommon(ItemBits& bits, const ItemBits& other) {
    for (std::size_t b = 0; b < bits.size(); ++b)
        bits[b] &= other[b];
}

ItemIndex::ItemIndex(const std::unordered_map<std::string, std::vector<std::uint32_t>>& itemsOf,
                     std::size_t items)
    : items_(items) {
    keys_.reserve(itemsOf.size());
    for (const auto& [key, holders] : itemsOf)
        keys_.push_back(key);
    std::sort(keys_.begin(), keys_.end());
    starts_.reserve(keys_.size() + 1);
    denseOf_.reserve(keys_.size());
    for (const std::string& key : keys_) {
        const std::vector<std::uint32_t>& holders = itemsOf.at(key);
        starts_.push_back(static_cast<std::uint32_t>(postings_.size()));
        postings_.insert(postings_.end(), holders.begin(), holders.end());
        denseOf_.push_back(-1);
        // For 3200 items a key needs 200 holders, as 200 * 16 = 3200; on a small shelf the floor
        // of 64 decides.
        if (holders.size() >= 64 && holders.size() * denseShare >= items) {
            denseOf_.back() = static_cast<std::int32_t>(dense_.size());
            ItemBits& bits = dense_.emplace_back(noItems(items));
            for (const std::uint32_t item : holders)
                setItem(bits, item);
        }
    }
    // The closing offset lets the last key find its end at starts_[k + 1] like the others.
    starts_.push_back(static_cast<std::uint32_t>(postings_.size()));
}

ItemBits ItemIndex::itemsWith(std::string_view key, bool prefix) const {
    ItemBits found = noItems(items_);
    // Keys with a common prefix stand together in sorted order, starting at the lower bound, so
    // the loop can stop at the first that does not match.
    auto at = std::lower_bound(keys_.begin(), keys_.end(), key);
    for (; at != keys_.end() && (prefix ? at->starts_with(key) : *at == key); ++at) {
        const auto k = static_cast<std::size_t>(at - keys_.begin());
        if (denseOf_[k] >= 0) {
            const ItemBits& bits = dense_[static_cast<std::size_t>(denseOf_[k])];
            for (std::size_t b = 0; b < found.size(); ++b)
                found[b] |= bits[b];
        } else {
            for (std::uint32_t p = starts_[k]; p < starts_[k + 1]; ++p)
                setItem(found, postings_[p]);
        }
        if (!prefix) break;
    }
    return found;
}

}  // namespace merlanto
