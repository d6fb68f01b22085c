#include "reading/catalogue_word_table.h"

#include <cstring>
#include <utility>

namespace merlanto {

namespace {

constexpr std::size_t firstSlots = 1024;

std::uint64_t mixed(std::uint64_t value) {
    value ^= value >> 32;
    value *= 0xD6E8FEB86659FD93ull;
    value ^= value >> 32;
    return value;
}

template <class Number>
Number loaded(const char* bytes) {
    Number number = 0;
    std::memcpy(&number, bytes, sizeof number);
    return number;
}

// Two texts of the same length alike, compared eight bytes at a time (words are short: a call
// of memcmp would cost more than the comparing).
bool sameBytes(const char* a, const char* b, std::size_t size) {
    if (size >= 8) {
        for (std::size_t at = 0; at + 8 < size; at += 8) {
            if (loaded<std::uint64_t>(a + at) != loaded<std::uint64_t>(b + at)) return false;
        }
        return loaded<std::uint64_t>(a + size - 8) == loaded<std::uint64_t>(b + size - 8);
    }
    if (size >= 4) {
        return loaded<std::uint32_t>(a) == loaded<std::uint32_t>(b) &&
               loaded<std::uint32_t>(a + size - 4) == loaded<std::uint32_t>(b + size - 4);
    }
    for (std::size_t at = 0; at < size; ++at) {
        if (a[at] != b[at]) return false;
    }
    return true;
}

}  // namespace

WordTable::WordTable() : starts_{0}, slots_(firstSlots, 0) {}

std::uint64_t WordTable::hashOf(std::string_view text) {
    // Eight bytes at a time, the last eight (or fewer) read where they end: the words are
    // short, and most take one or two steps.
    const char* const bytes = text.data();
    const std::size_t size = text.size();
    std::uint64_t hash = 0x9E3779B97F4A7C15ull ^ size;
    if (size > 16) {
        for (std::size_t at = 0; at + 8 < size; at += 8)
            hash = mixed(hash ^ loaded<std::uint64_t>(bytes + at)) + 0x632BE59BD9B4E019ull;
        return mixed(hash ^ loaded<std::uint64_t>(bytes + size - 8));
    }
    if (size >= 8) {
        // The first eight and the last eight, which overlap below sixteen.
        const std::uint64_t last = loaded<std::uint64_t>(bytes + size - 8);
        return mixed(hash ^ loaded<std::uint64_t>(bytes) ^ ((last << 29) | (last >> 35)) ^
                     (last * 0x632BE59BD9B4E019ull));
    }
    std::uint64_t tail = 0;
    if (size >= 4) {
        tail = loaded<std::uint32_t>(bytes) | std::uint64_t{loaded<std::uint32_t>(bytes + size - 4)}
                                                  << 32;
    } else if (size > 0) {
        tail = static_cast<unsigned char>(bytes[0]) |
               std::uint64_t{static_cast<unsigned char>(bytes[size / 2])} << 8 |
               std::uint64_t{static_cast<unsigned char>(bytes[size - 1])} << 16;
    }
    return mixed(hash ^ tail);
}

std::uint32_t WordTable::numberOf(std::string_view wanted) {
    const std::uint64_t hash = hashOf(wanted);
    // A slot holds the upper half of its text's hash beside its number, so that a search
    // looks at another text only when that half is the same.
    const std::uint64_t upper = hash & 0xFFFFFFFF00000000ull;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const std::uint64_t held = slots_[slot];
        if (held == 0) {
            const auto number = static_cast<std::uint32_t>(hashes_.size());
            slots_[slot] = upper | (number + 1);
            hashes_.push_back(hash);
            texts_ += wanted;
            starts_.push_back(static_cast<std::uint32_t>(texts_.size()));
            // At most half the slots in use, so that a search ends soon.
            if (2 * hashes_.size() > slots_.size()) grow();
            return number;
        }
        if ((held & 0xFFFFFFFF00000000ull) == upper) {
            const auto number = static_cast<std::uint32_t>(held - 1);
            const std::uint32_t start = starts_[number];
            if (starts_[number + 1] - start == wanted.size() &&
                sameBytes(texts_.data() + start, wanted.data(), wanted.size())) {
                return number;
            }
        }
    }
}

void WordTable::grow() {
    std::vector<std::uint64_t> slots(2 * slots_.size(), 0);
    const std::size_t mask = slots.size() - 1;
    for (std::size_t number = 0; number < hashes_.size(); ++number) {
        std::size_t slot = hashes_[number] & mask;
        while (slots[slot] != 0)
            slot = (slot + 1) & mask;
        slots[slot] = (hashes_[number] & 0xFFFFFFFF00000000ull) | (number + 1);
    }
    slots_ = std::move(slots);
}

}  // namespace merlanto
