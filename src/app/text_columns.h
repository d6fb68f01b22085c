// Columns of plain text for a terminal: UTF-8 texts padded to a width counted in characters.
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

// Rows of cells printed as aligned columns two blanks apart; the columns named in `rightAligned`
// (numbers) are aligned right. The last column is not padded.
std::string alignedColumns(const std::vector<std::vector<std::string>>& rows,
                           const std::vector<bool>& rightAligned);

// The same columns, a line at a time, on `out`.
void printColumns(CommandOutput& out, const std::vector<std::vector<std::string>>& rows,
                  const std::vector<bool>& rightAligned);

}  // namespace merlanto
