// Members for the member command tests: records to store as fixtures, and the bytes a member
// takes in "socios.mto", laid out by hand from the record's offsets so a test does not check the
// codec against itself.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen.h"
#include "store/records.h"
#include "support/scripted_terminal.h"

namespace merlanto::test {

inline MemberRecord member(std::string_view name, std::int32_t dni, std::string_view address,
                           std::int32_t phone, std::int32_t code) {
    MemberRecord record;
    record.name.assign(name);
    record.dni = dni;
    record.address.assign(address);
    record.phone = phone;
    record.code = code;
    return record;
}

// Name at 0 and address at 105 (length byte, then the characters, zeros after them); D.N.I. at
// 101, phone at 206 and code at 210, little-endian.
inline std::vector<std::uint8_t> memberBytes(std::string_view name, std::int32_t dni,
                                             std::string_view address, std::int32_t phone,
                                             std::int32_t code) {
    std::vector<std::uint8_t> bytes(214, 0);
    auto putText = [&](std::size_t at, std::string_view text) {
        bytes[at] = static_cast<std::uint8_t>(text.size());
        for (std::size_t i = 0; i < text.size(); ++i)
            bytes[at + 1 + i] = static_cast<std::uint8_t>(text[i]);
    };
    auto putNumber = [&](std::size_t at, std::int32_t value) {
        const auto bits = static_cast<std::uint32_t>(value);
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<std::uint8_t>(bits >> (8 * i));
    };
    putText(0, name);
    putNumber(101, dni);
    putText(105, address);
    putNumber(206, phone);
    putNumber(210, code);
    return bytes;
}

inline std::vector<std::uint8_t> joined(std::vector<std::vector<std::uint8_t>> parts) {
    std::vector<std::uint8_t> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The commands put back the whole-screen window before they return.
inline bool wholeScreenWindow(const Screen& screen) {
    const Window window = screen.window();
    return window.left == 1 && window.top == 1 && window.right == 80 && window.bottom == 25;
}

// The first screen the program waited on that shows `text` on `row`, or nullptr.
inline const Screen* firstSnapshotShowing(const ScriptedTerminal& terminal, int row,
                                          std::string_view text) {
    for (const Screen& screen : terminal.snapshots()) {
        if (rowText(screen, row).find(text) != std::string::npos) return &screen;
    }
    return nullptr;
}

}  // namespace merlanto::test
