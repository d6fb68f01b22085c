// Little-endian integers as the record files hold them, built byte by byte so the files read
// the same on every host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace merlanto {

// The caller must make sure that four bytes exist from offset on; nothing is checked here.
inline std::int32_t loadInt32(std::span<const std::uint8_t> bytes, std::size_t offset) {
    // Each byte is widened to unsigned before its shift, so a high top byte doesn't land in the
    // sign bit of an int. The bytes 78 56 34 12 (hex) give 0x12345678.
    const std::uint32_t value = static_cast<std::uint32_t>(bytes[offset]) |
                                static_cast<std::uint32_t>(bytes[offset + 1]) << 8 |
                                static_cast<std::uint32_t>(bytes[offset + 2]) << 16 |
                                static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
    return static_cast<std::int32_t>(value);
}

inline std::int16_t loadInt16(std::span<const std::uint8_t> bytes, std::size_t offset) {
    // Both bytes are promoted to int, where the sum of bits is at most 0xFFFF. FE FF gives 0xFFFE,
    // returned as -2.
    const auto value = static_cast<std::uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
    return static_cast<std::int16_t>(value);
}

inline void storeInt32(std::span<std::uint8_t> bytes, std::size_t offset, std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    // The cast keeps the low eight bits, so -2 is stored as FE FF FF FF and loadInt32 reads it
    // back as -2.
    bytes[offset] = static_cast<std::uint8_t>(bits);
    bytes[offset + 1] = static_cast<std::uint8_t>(bits >> 8);
    bytes[offset + 2] = static_cast<std::uint8_t>(bits >> 16);
    bytes[offset + 3] = static_cast<std::uint8_t>(bits >> 24);
}

inline void storeInt16(std::span<std::uint8_t> bytes, std::size_t offset, std::int16_t value) {
    const auto bits = static_cast<std::uint16_t>(value);
    bytes[offset] = static_cast<std::uint8_t>(bits);
    bytes[offset + 1] = static_cast<std::uint8_t>(bits >> 8);
}

}  // namespace merlanto
