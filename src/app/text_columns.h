// Tables of plain text for a terminal: UTF-8 texts padded to a width counted in characters, that
// fit the terminal (80 columns unless it is another width): the texts that may be cut are cut
// with an ellipsis, never the figures.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_output.h"

namespace merlanto {

// Characters of a UTF-8 text (each one cell wide on a terminal, as the shop's texts are).
std::size_t shownWidth(std::string_view utf8);

// The text cut to at most `width` characters, the last one "…" when it was longer.
std::string cutTo(std::string_view utf8, std::size_t width);

// The width text outputs fit: the terminal's when standard output is one, otherwise the shop's
// 80 columns.
std::size_t outputWidth();

// Rows of cells printed as aligned columns two blanks apart; the columns named in `rightAligned`
// (numbers) are aligned right, and the last column is not padded. Cells are made printable
// (as CommandOutput's lines are) before they are measured.
class TextTable {
  public:
    explicit TextTable(std::vector<bool> rightAligned) : rightAligned_(std::move(rightAligned)) {}

    void row(std::vector<std::string> cells);
    // The column's cells may be cut to fit the width, down to `least` characters; the columns
    // that may be cut give up room in proportion to their widths.
    void mayCut(std::size_t column, std::size_t least);
    // A heading over the columns first to last, on a line above the first row.
    void group(std::size_t first, std::size_t last, const std::string& heading);

    std::vector<std::string> lines(std::size_t width) const;
    void print(CommandOutput& out, std::size_t width) const;

  private:
    struct Cut {
        std::size_t column;
        std::size_t least;
    };
    struct Group {
        std::size_t first;
        std::size_t last;
        std::string heading;
    };

    std::vector<bool> rightAligned_;
    std::vector<std::vector<std::string>> rows_;
    std::vector<Cut> cuts_;
    std::vector<Group> groups_;
};

}  // namespace merlanto
