#include "support/record_fixtures.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "base/cp437.h"

namespace merlanto::test {

void putInt32(Bytes& bytes, std::size_t offset, std::int32_t value) {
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
    if (text.size() > capacity) throw std::invalid_argument("fixture text too long");
    bytes.at(offset) = static_cast<std::uint8_t>(text.size());
    for (std::size_t i = 0; i < capacity; ++i) {
        bytes.at(offset + 1 + i) = i < text.size() ? static_cast<std::uint8_t>(text[i]) : remnant;
    }
}

Bytes movieFixture(std::int32_t code, std::uint8_t remnant) {
    Bytes bytes(1431, 0);
    putInt32(bytes, 0, 3);
    putInt32(bytes, 4, code);
    putInt32(bytes, 8, 1994);
    putInt32(bytes, 12, -70000);
    putInt32(bytes, 16, 0x01020304);
    putInt32(bytes, 20, 20240131);
    putText(bytes, 24, 200, "Actor Uno, Actriz Dos", remnant);
    putText(bytes, 225, 200, "Directora", remnant);
    putText(bytes, 426, 200, "98 min", remnant);
    putText(bytes, 627, 200, "3", remnant);
    putText(bytes, 828, 200, "El título"_cp, remnant);
    putText(bytes, 1029, 200, "Drama", remnant);
    putText(bytes, 1230, 200, "Disponible", remnant);
    return bytes;
}

Bytes gameFixture(std::int16_t code, std::uint8_t remnant) {
    Bytes bytes(221, 0);
    putText(bytes, 0, 100, "Juego de carreras", remnant);
    putText(bytes, 101, 100, "Consola 16 bits", remnant);
    putInt16(bytes, 202, code);
    putInt16(bytes, 204, -2);
    putInt16(bytes, 206, 0x0102);
    putText(bytes, 208, 12, "Alquilado", remnant);
    return bytes;
}

Bytes memberFixture(std::int32_t code, std::uint8_t remnant) {
    Bytes bytes(214, 0);
    putText(bytes, 0, 100, "Ana María Pérez"_cp, remnant);
    putInt32(bytes, 101, 12345678);
    putText(bytes, 105, 100, "Calle Mayor 1", remnant);
    putInt32(bytes, 206, -915550000);
    putInt32(bytes, 210, code);
    return bytes;
}

Bytes joined(const std::vector<Bytes>& records) {
    Bytes bytes;
    for (const Bytes& record : records)
        bytes.insert(bytes.end(), record.begin(), record.end());
    return bytes;
}

void patchFileBytes(const std::filesystem::path& file, std::uint64_t offset, const Bytes& bytes) {
    std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(static_cast<std::streamoff>(offset));
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot patch " + file.string());
}

int openDescriptorCount() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

}  // namespace merlanto::test
