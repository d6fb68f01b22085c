/*
 * Lays out rows of UTF-8 cells as aligned columns, shortening those that may be cut when the table
 * is wider than asked. The row, mayCut and group calls only store what they are given; lines
 * measures everything afresh on each call, so they must come before rendering, and one table can
 * be rendered at several widths. Widths are counted in characters, not bytes.
 */
#include "app/text_columns.h"

#include <unistd.h>

#include <algorithm>
#include <numeric>

#include "console/small_window.h"
#include "store/cp437_text.h"

namespace merlanto {

namespace {

constexpr std::size_t shopTerminalWidth = 80;
constexpr std::size_t gap = 2;

// Continuation bytes have the form 10xxxxxx, so in "ñ" (C3 B1) only C3 counts.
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
    // `at` moves by bytes and `kept` counts characters; stopping only at a first byte keeps a
    // character from being split. "Año 2000" cut to 4 gives "Año…".
    std::size_t at = 0;
    for (; at < utf8.size(); ++at) {
        if (!startsCharacter(utf8[at])) continue;
        if (kept == width - 1) break;
        ++kept;
    }
    return std::string(utf8.substr(0, at)) + "…";
}

std::size_t outputWidth() {
    if (::isatty(STDOUT_FILENO) == 0) return shopTerminalWidth;
    const std::optional<WindowSize> size = windowSize(STDOUT_FILENO);
    if (!size || size->columns <= 0) return shopTerminalWidth;
    return static_cast<std::size_t>(size->columns);
}

void TextTable::row(std::vector<std::string> cells) {
    for (std::string& cell : cells)
        cell = printableUtf8(cell);
    rows_.push_back(std::move(cells));
}

void TextTable::mayCut(std::size_t column, std::size_t least) {
    cuts_.push_back({column, least});
}

void TextTable::group(std::size_t first, std::size_t last, const std::string& heading) {
    groups_.push_back({first, last, printableUtf8(heading)});
}

std::vector<std::string> TextTable::lines(std::size_t width) const {
    std::vector<std::size_t> widths;
    for (const auto& row : rows_) {
        // Rows may differ in length: the longest sets the number of columns.
        if (widths.size() < row.size()) widths.resize(row.size(), 0);
        for (std::size_t c = 0; c < row.size(); ++c)
            widths[c] = std::max(widths[c], shownWidth(row[c]));
    }
    // The room the columns that may be cut give up, in proportion to what they have above their
    // least width.
    const std::size_t total = std::accumulate(widths.begin(), widths.end(), std::size_t{0}) +
                              (widths.empty() ? 0 : gap * (widths.size() - 1));
    // For example, widths 30, 20 and 6 with two gaps make 60; for 50 the excess is 10. If the
    // first two may go down to 10, the spare is 20 + 10: the first gives 10 * 20 / 30 = 6, the
    // second the remaining 4, leaving 24, 16 and 6.
    if (total > width) {
        std::size_t excess = total - width;
        std::size_t spare = 0;
        for (const Cut& cut : cuts_) {
            if (cut.column < widths.size() && widths[cut.column] > cut.least) {
                spare += widths[cut.column] - cut.least;
            }
        }
        // When the cuts cannot free enough, the lines stay wider than asked; columns not named in
        // a cut are never shortened.
        excess = std::min(excess, spare);
        std::size_t given = 0;
        for (std::size_t i = 0; i < cuts_.size(); ++i) {
            const Cut& cut = cuts_[i];
            if (cut.column >= widths.size() || widths[cut.column] <= cut.least) continue;
            const std::size_t own = widths[cut.column] - cut.least;
            // The last one takes what rounding left.
            std::size_t share = spare == 0 ? 0 : excess * own / spare;
            if (i + 1 == cuts_.size()) share = excess - given;
            share = std::min(share, own);
            widths[cut.column] -= share;
            given += share;
        }
    }
    std::vector<bool> cut(widths.size(), false);
    for (const Cut& each : cuts_) {
        if (each.column < cut.size()) cut[each.column] = true;
    }

    std::vector<std::string> out;
    if (!groups_.empty()) {
        std::string line;
        std::vector<std::size_t> starts(widths.size(), 0);
        for (std::size_t c = 1; c < widths.size(); ++c)
            starts[c] = starts[c - 1] + widths[c - 1] + gap;
        for (const Group& group : groups_) {
            // A group reaching past the last column of the rows has no place to stand and is left
            // out.
            if (group.last >= widths.size()) continue;
            const std::size_t end = starts[group.last] + widths[group.last];
            const std::size_t span = end - starts[group.first];
            // Over numbers, the heading stands at the right of its columns, as they do.
            const std::size_t headingWidth = shownWidth(group.heading);
            const std::size_t at = rightAligned_[group.first] && headingWidth < span
                                       ? end - headingWidth
                                       : starts[group.first];
            // The line only grows, so groups are expected from left to right; a heading that runs
            // past the next one's start pushes that one along.
            const std::size_t now = shownWidth(line);
            if (at > now) line.append(at - now, ' ');
            line += group.heading;
        }
        out.push_back(line);
    }
    for (const auto& row : rows_) {
        std::string line;
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (c > 0) line.append(gap, ' ');
            const std::string cell = cut[c] ? cutTo(row[c], widths[c]) : row[c];
            const std::size_t pad = widths[c] - std::min(widths[c], shownWidth(cell));
            // Columns beyond the end of `rightAligned_` are aligned left.
            const bool right = c < rightAligned_.size() && rightAligned_[c];
            if (right) line.append(pad, ' ');
            line += cell;
            if (!right && c + 1 < row.size()) line.append(pad, ' ');
        }
        // Empty cells at the end of a row would otherwise leave their gaps and padding behind.
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        out.push_back(line);
    }
    return out;
}

void TextTable::print(CommandOutput& out, std::size_t width) const {
    // Made printable already: the lines go out as they are.
    for (const std::string& line : lines(width))
        out.safeText(line + "\n");
}

}  // namespace merlanto
