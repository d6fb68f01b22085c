// What tells, without sending a record file, which of its records changed since it was published:
// the file cut into blocks of a few dozen records, and a 128-bit digest (XXH3) of each block's
// bytes kept in the database beside the records. A publish reads the file, digests it, and looks
// at the records of a block only where its digest differs; a rental changes one block.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

struct XXH3_state_s;

namespace merlanto {

inline constexpr std::int64_t recordsPerBlock = 64;
inline constexpr std::size_t digestSize = 16;

using Digest = std::array<std::uint8_t, digestSize>;

// The digest of bytes given a piece at a time.
class Digester {
  public:
    Digester();
    ~Digester();
    Digester(const Digester&) = delete;
    Digester& operator=(const Digester&) = delete;

    void add(std::span<const std::uint8_t> bytes);
    // The digest of everything added since the last one, and a fresh start.
    Digest take();

  private:
    XXH3_state_s* state_;
};

// A history line's or any other piece's digest at once.
Digest digestOf(std::span<const std::uint8_t> bytes);

// The digests of a file's blocks as the database keeps them: one after the other.
class BlockDigests {
  public:
    BlockDigests() = default;
    explicit BlockDigests(std::span<const std::uint8_t> stored);

    std::int64_t blocks() const { return static_cast<std::int64_t>(bytes_.size() / digestSize); }
    bool matches(std::int64_t block, const Digest& digest) const;
    // Sets block's digest, growing the list to hold it.
    void set(std::int64_t block, const Digest& digest);
    void keepBlocks(std::int64_t blocks);
    std::span<const std::uint8_t> bytes() const { return bytes_; }

  private:
    std::vector<std::uint8_t> bytes_;
};

// The blocks `records` records take.
inline std::int64_t blocksFor(std::int64_t records) {
    return (records + recordsPerBlock - 1) / recordsPerBlock;
}

}  // namespace merlanto
