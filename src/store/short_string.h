// The counted text field of the record files: one length byte, then a fixed number of code page
// 437 character bytes. The whole field is kept as raw bytes, so a record read and written back
// carries every byte it had, also the ones past the length.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

namespace merlanto {

template <std::size_t N>
class ShortString {
    static_assert(N >= 1 && N <= 255, "the length byte counts up to 255");

  public:
    static constexpr std::size_t capacity = N;
    // Bytes the field takes in a record: the length byte and the N characters.
    static constexpr std::size_t byteSize = N + 1;

    ShortString() = default;
    explicit ShortString(std::string_view text) { assign(text); }

    // The length as stored, read as the capacity when a damaged or foreign file holds more, so
    // no reader ever looks past the field.
    std::size_t size() const {
        return std::min<std::size_t>(static_cast<unsigned char>(bytes_[0]), N);
    }
    bool empty() const { return size() == 0; }
    std::string_view view() const { return {bytes_.data() + 1, size()}; }
    std::string str() const { return std::string(view()); }

    // Replaces the whole field: the first N bytes of the text, and zeros after them, so no
    // remnant of an earlier text ends up in a record.
    void assign(std::string_view text) {
        const std::size_t length = std::min(text.size(), N);
        bytes_.fill(0);
        bytes_[0] = static_cast<char>(length);
        std::copy_n(text.data(), length, bytes_.begin() + 1);
    }

    // The whole text compared, case and length included.
    bool operator==(std::string_view text) const { return view() == text; }

    // The field's bytes exactly as they stand in a record.
    std::span<const char, byteSize> raw() const { return bytes_; }
    std::span<char, byteSize> raw() { return bytes_; }

    void loadFrom(std::span<const std::uint8_t, byteSize> field) {
        std::memcpy(bytes_.data(), field.data(), byteSize);
    }
    void storeTo(std::span<std::uint8_t, byteSize> field) const {
        std::memcpy(field.data(), bytes_.data(), byteSize);
    }

  private:
    std::array<char, byteSize> bytes_{};
};

}  // namespace merlanto
