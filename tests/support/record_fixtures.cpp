/*
 * Writes integers and counted texts into byte buffers at given offsets, and supplies sample
 * records of each kind. The put functions don't enlarge a buffer: the caller sizes it first, and a
 * write past its end throws std::out_of_range. Other helpers join records, overwrite part of a
 * file and count open descriptors.
 */
#include "support/record_fixtures.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "base/cp437.h"
#include "support/record_builders.h"

namespace merlanto::test {

void putInt32(Bytes& bytes, std::size_t offset, std::int32_t value) {
    // Going through unsigned makes the division yield the two's complement bytes, lowest first:
    // -70000 is 0xFFFEEE90 and is stored as 90 EE FE FF.
    auto bits = static_cast<std::uint32_t>(value);
    for (std::size_t i = 0; i < 4; ++i) {
        bytes.at(offset + i) = static_cast<std::uint8_t>(bits % 256);
        bits /= 256;
    }
}

void putInt16(Bytes& bytes, std::size_t offset, std::int16_t value) {
    const auto bits = static_cast<std::uint16_t>(value);
    bytes.at(offset) = static_cast<std::uint8_t>(bits % 256);
    bytes.at(offset + 1) = static_cast<std::uint8_t>(bits / 256);
}

void putText(Bytes& bytes, std::size_t offset, std::size_t capacity, std::string_view text,
             std::uint8_t remnant) {
    // Checked before the length byte goes in. The field takes capacity + 1 bytes: "Drama" at
    // capacity 8 gives 5, the five letters, then three remnants.
    if (text.size() > capacity) throw std::invalid_argument("fixture text too long");
    bytes.at(offset) = static_cast<std::uint8_t>(text.size());
    for (std::size_t i = 0; i < capacity; ++i) {
        bytes.at(offset + 1 + i) = i < text.size() ? static_cast<std::uint8_t>(text[i]) : remnant;
    }
}

Bytes movieFixture(std::int32_t code, std::uint8_t remnant) {
    // The price has four different bytes and the renter code is negative, so a swapped byte order
    // or a lost sign changes the value.
    return movieBytes({.rating = 3,
                       .code = code,
                       .year = 1994,
                       .renterCode = -70000,
                       .price = 0x01020304,
                       .returnDate = 20240131,
                       .cast = "Actor Uno, Actriz Dos",
                       .director = "Directora",
                       .duration = "98 min",
                       .quantity = "3",
                       .title = "El título"_cp,
                       .genre = "Drama",
                       .status = "Disponible"},
                      remnant);
}

Bytes gameFixture(std::int16_t code, std::uint8_t remnant) {
    return gameBytes({.name = "Juego de carreras",
                      .console = "Consola 16 bits",
                      .code = code,
                      .price = -2,
                      .quantity = 0x0102,
                      .status = "Alquilado"},
                     remnant);
}

Bytes memberFixture(std::int32_t code, std::uint8_t remnant) {
    return memberBytes({.name = "Ana María Pérez"_cp,
                        .dni = 12345678,
                        .address = "Calle Mayor 1",
                        .phone = -915550000,
                        .code = code},
                       remnant);
}

Bytes joined(const std::vector<Bytes>& records) {
    Bytes bytes;
    for (const Bytes& record : records)
        bytes.insert(bytes.end(), record.begin(), record.end());
    return bytes;
}

void patchFileBytes(const std::filesystem::path& file, std::uint64_t offset, const Bytes& bytes) {
    // Opening for both reading and writing keeps the contents and fails on a missing file; seek
    // and write then do nothing, and the check below throws.
    std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(static_cast<std::streamoff>(offset));
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot patch " + file.string());
}

int openDescriptorCount() {
    int count = 0;
    // Listing the directory opens a descriptor of its own, which is counted too, so compare two
    // counts rather than rely on one.
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

}  // namespace merlanto::test
