/*
 * Lays out UTF-8 cells as aligned text. Widths are counted in characters, not bytes, by counting
 * the bytes that begin a character, and cutting and padding both build on that count. printColumns
 * formats the whole table first, then hands it out line by line.
 */
#include "app/text_columns.h"

#include <algorithm>

namespace merlanto {

namespace {

// Continuation bytes have the form 10xxxxxx: of the two bytes of "ñ", C3 counts and B1 does not.
bool startsCharacter(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
}

}  // namespace

std::size_t shownWidth(std::string_view utf8) {
    return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), startsCharacter));
}

std::string cutTo(std::string_view utf8, std::size_t width) {
    if (shownWidth(utf8) <= width) return std::string(utf8);
    if (width == 0) return {};
    // The first width - 1 characters, then the ellipsis.
    std::size_t kept = 0;
    std::size_t at = 0;
    for (; at < utf8.size(); ++at) {
        if (!startsCharacter(utf8[at])) continue;
        // Stops at the first byte of the next character, so none is split: "año" cut to 2 gives
        // "a…".
        if (kept == width - 1) break;
        ++kept;
    }
    return std::string(utf8.substr(0, at)) + "…";
}

std::string alignedColumns(const std::vector<std::vector<std::string>>& rows,
                           const std::vector<bool>& rightAligned) {
    std::vector<std::size_t> widths;
    for (const auto& row : rows) {
        // Rows may differ in length; the longest sets the number of columns.
        if (widths.size() < row.size()) widths.resize(row.size(), 0);
        for (std::size_t c = 0; c < row.size(); ++c)
            widths[c] = std::max(widths[c], shownWidth(row[c]));
    }
    std::string out;
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (c > 0) line += "  ";
            // Cannot go below zero, as the first pass took the widest cell.
            const std::size_t pad = widths[c] - shownWidth(row[c]);
            const bool right = c < rightAligned.size() && rightAligned[c];
            if (right) line.append(pad, ' ');
            line += row[c];
            if (!right && c + 1 < row.size()) line.append(pad, ' ');
        }
        // Empty cells at the end of a row would otherwise leave blanks.
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        out += line + "\n";
    }
    return out;
}

void printColumns(CommandOutput& out, const std::vector<std::vector<std::string>>& rows,
                  const std::vector<bool>& rightAligned) {
    const std::string text = alignedColumns(rows, rightAligned);
    std::string_view rest = text;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        out.line(rest.substr(0, end));
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
}

}  // namespace merlanto
