#include "movie_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "store/file_steps.h"
#include "store/record_buffers.h"
#include "support/record_files.h"
#include "support/test_folder.h"

namespace merlanto::test {

namespace {

constexpr char kRemnant = '~';

}  // namespace

void setWithRemnant(ShortString<200>& field, std::string_view text) {
    field.assign(text);
    auto raw = field.raw();
    std::fill(raw.begin() + 1 + static_cast<std::ptrdiff_t>(text.size()), raw.end(), kRemnant);
}

MovieRecord movie(std::int32_t code, std::string_view title, std::string_view status) {
    MovieRecord m;
    m.rating = 2;
    m.code = code;
    m.year = 1997;
    m.renterCode = 0;
    m.price = 300;
    m.returnDate = 0;
    setWithRemnant(m.cast, "Leonardo DiCaprio, Kate Winslet");
    setWithRemnant(m.director, "James Cameron");
    setWithRemnant(m.duration, "194 min");
    setWithRemnant(m.quantity, "3");
    setWithRemnant(m.title, title);
    setWithRemnant(m.genre, "Drama");
    setWithRemnant(m.status, status);
    return m;
}

MemberRecord member(std::int32_t code, std::string_view name) {
    MemberRecord m;
    m.name.assign(name);
    m.dni = 12345678 + code;
    m.address.assign("Calle Mayor 1");
    m.phone = 915550000 + code;
    m.code = code;
    return m;
}

void writeMovies(const std::vector<MovieRecord>& movies) {
    writeRecords<MovieRecord>(std::string(MOVIES_FILE), movies);
}

void writeMembers(const std::vector<MemberRecord>& members) {
    writeRecords<MemberRecord>(std::string(MEMBERS_FILE), members);
}

std::vector<std::uint8_t> moviesFileBytes() {
    return readFileBytes(std::string(MOVIES_FILE));
}

std::vector<std::uint8_t> bytesOf(const std::vector<MovieRecord>& movies) {
    std::vector<std::uint8_t> bytes;
    for (const MovieRecord& m : movies) {
        const auto encoded = m.encode();
        bytes.insert(bytes.end(), encoded.begin(), encoded.end());
    }
    return bytes;
}

std::vector<std::pair<std::size_t, std::size_t>> differingRanges(
    const std::vector<std::uint8_t>& before, const std::vector<std::uint8_t>& after) {
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    const std::size_t length = std::max(before.size(), after.size());
    for (std::size_t i = 0; i < length; ++i) {
        const bool differs = i >= before.size() || i >= after.size() || before[i] != after[i];
        if (!differs) continue;
        if (!ranges.empty() && ranges.back().second == i) {
            ranges.back().second = i + 1;
        } else {
            ranges.emplace_back(i, i + 1);
        }
    }
    return ranges;
}

std::string screenText(const Screen& screen) {
    std::string text;
    for (int row = 1; row <= Screen::rows; ++row) {
        text += rowText(screen, row);
        text += '\n';
    }
    return text;
}

bool anyScreenWith(const ScriptedTerminal& terminal, std::string_view text) {
    for (const Screen& screen : terminal.snapshots()) {
        if (screenText(screen).find(text) != std::string::npos) return true;
    }
    return false;
}

const Screen& firstScreenWith(const ScriptedTerminal& terminal, std::string_view text) {
    for (const Screen& screen : terminal.snapshots()) {
        if (screenText(screen).find(text) != std::string::npos) return screen;
    }
    ADD_FAILURE() << "no screen showed \"" << text << "\"";
    return terminal.presented();
}

int columnsOf(std::string_view utf8) {
    return static_cast<int>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

std::vector<std::string> rows(const Screen& screen, int firstRow, int lastRow, int from, int to) {
    std::vector<std::string> out;
    for (int row = firstRow; row <= lastRow; ++row) {
        std::string text = rowText(screen, row, from, to);
        text.erase(text.find_last_not_of(' ') + 1);
        out.push_back(text);
    }
    return out;
}

}  // namespace merlanto::test
