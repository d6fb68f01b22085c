// Rows of a CSV file as RFC 4180 writes them: commas between the fields, CRLF after the row,
// and double quotes around a field that holds a comma, a quote or a line break.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "store/record_fields.h"

namespace merlanto {

// Appends one field as it stands in the file, quoted when it has to be.
void appendCsvField(std::string& row, std::string_view field);

// The whole row, its line end included.
std::string csvRow(const std::vector<std::string>& fields);
// A record's row: its texts, and its numbers in decimal.
std::string csvRow(const NamedFields& fields);

}  // namespace merlanto
