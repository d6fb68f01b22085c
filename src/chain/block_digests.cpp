/*
 * Digests bytes with XXH3, at once or a piece at a time, and keeps a file's block digests packed
 * end to end. Both ways of digesting give the same digest for the same bytes.
 */
#include "chain/block_digests.h"

#include <xxhash.h>

#include <algorithm>
#include <new>

namespace merlanto {

namespace {

// High half first and each half from its top byte, so stored digests don't depend on the machine's
// byte order.
Digest digestBytes(const XXH128_hash_t& hash) {
    Digest digest{};
    for (std::size_t i = 0; i < 8; ++i) {
        digest[i] = static_cast<std::uint8_t>(hash.high64 >> (56 - 8 * i));
        digest[8 + i] = static_cast<std::uint8_t>(hash.low64 >> (56 - 8 * i));
    }
    return digest;
}

}  // namespace

Digester::Digester() : state_(XXH3_createState()) {
    if (state_ == nullptr) throw std::bad_alloc();
    XXH3_128bits_reset(state_);
}

Digester::~Digester() {
    XXH3_freeState(state_);
}

void Digester::add(std::span<const std::uint8_t> bytes) {
    XXH3_128bits_update(state_, bytes.data(), bytes.size());
}

Digest Digester::take() {
    const Digest digest = digestBytes(XXH3_128bits_digest(state_));
    XXH3_128bits_reset(state_);
    return digest;
}

Digest digestOf(std::span<const std::uint8_t> bytes) {
    return digestBytes(XXH3_128bits(bytes.data(), bytes.size()));
}

// An incomplete digest at the end is dropped: 40 bytes keep 32, two blocks.
BlockDigests::BlockDigests(std::span<const std::uint8_t> stored)
    : bytes_(stored.begin(), stored.end()) {
    bytes_.resize(bytes_.size() / digestSize * digestSize);
}

// A block past the end matches nothing, so it counts as changed.
bool BlockDigests::matches(std::int64_t block, const Digest& digest) const {
    if (block >= blocks()) return false;
    const auto at = bytes_.begin() + block * static_cast<std::int64_t>(digestSize);
    return std::equal(digest.begin(), digest.end(), at);
}

// Setting block 5 in a list of 3 leaves blocks 3 and 4 as zero bytes until they are set.
void BlockDigests::set(std::int64_t block, const Digest& digest) {
    if (block >= blocks()) bytes_.resize(static_cast<std::size_t>(block + 1) * digestSize);
    std::copy(digest.begin(), digest.end(),
              bytes_.begin() + block * static_cast<std::int64_t>(digestSize));
}

void BlockDigests::keepBlocks(std::int64_t blocks) {
    bytes_.resize(static_cast<std::size_t>(blocks) * digestSize);
}

}  // namespace merlanto
