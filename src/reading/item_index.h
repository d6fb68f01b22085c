// Which items of a shelf hold a key (a word of their texts, their genre, their year): for each
// key, in sorted order, its items as a list, and as one bit per item where many items hold it,
// so that the items of a common word cost a few thousand words of memory to take, not a pass
// over all of them. Immutable once built.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace merlanto {

// One bit per item, in the shelf's order.
using ItemBits = std::vector<std::uint64_t>;

ItemBits noItems(std::size_t items);
// Every item's bit set, and none past the last item.
ItemBits allItems(std::size_t items);
void setItem(ItemBits& bits, std::size_t item);
bool holdsItem(const ItemBits& bits, std::size_t item);
// Keeps in `bits` only the items `other` has too.
void keepCommon(ItemBits& bits, const ItemBits& other);

class ItemIndex {
  public:
    ItemIndex() = default;
    // For each key the items that hold it, in increasing order, without repeats.
    ItemIndex(const std::unordered_map<std::string, std::vector<std::uint32_t>>& itemsOf,
              std::size_t items);

    // The items holding `key`; with `prefix`, those holding any key that begins with it.
    ItemBits itemsWith(std::string_view key, bool prefix) const;

  private:
    std::size_t items_ = 0;
    std::vector<std::string> keys_;
    std::vector<std::uint32_t> starts_;  // keys_.size() + 1 offsets into postings_
    std::vector<std::uint32_t> postings_;
    // For each key its bits in dense_, or -1 when it has its list only.
    std::vector<std::int32_t> denseOf_;
    std::vector<ItemBits> dense_;
};

}  // namespace merlanto
