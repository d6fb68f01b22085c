// Rows of a CSV file as RFC 4180 writes them: separators between the fields, CRLF after the row,
// and double quotes around a field that holds a separator, a quote or a line break. The plain form
// (commas) is what the import reads back byte for byte; the spreadsheet form separates with
// semicolons, as spreadsheets set up for Spanish expect, and guards the texts a spreadsheet would
// take for a formula.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace merlanto {

struct CsvForm {
    char separator = ',';
    // A text cell that starts with = + - @, a tab or a carriage return gets a ' before it, so a
    // spreadsheet shows it as text instead of running it; so does a text it would turn into a
    // number, a date or a time (one that starts with a digit, or with ( . , $ or € before one:
    // 007, 3/4, 1:30, 1e5, (3)), which it would show otherwise. A text that starts with ' gets one
    // too, so that the import, which takes away a leading ' from every cell of such a file, gives
    // back every text as it was.
    bool guardFormulas = false;
};

inline constexpr CsvForm plainCsv{};
inline constexpr CsvForm spreadsheetCsv{.separator = ';', .guardFormulas = true};

// The mark before a guarded text.
inline constexpr char formulaGuard = '\'';

// Whether a text cell of the spreadsheet form needs the guard before it.
bool needsFormulaGuard(std::string_view text);
// A cell of a file in the spreadsheet form as the text it guards: the guard mark taken away
// from a cell that carries one.
void removeFormulaGuard(std::string& cell);

// Appends one field as it stands in the file, quoted when it has to be. The guard is for texts
// only: a number written by the program is digits with at most a minus, never a formula.
void appendCsvField(std::string& row, std::string_view field, const CsvForm& form = plainCsv,
                    bool isText = true);

// The whole row, its line end included.
std::string csvRow(const std::vector<std::string>& fields, const CsvForm& form = plainCsv);

}  // namespace merlanto
