#include "store/csv_writer.h"

namespace merlanto {

void appendCsvField(std::string& row, std::string_view field) {
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        row += field;
        return;
    }
    row += '"';
    for (const char c : field) {
        if (c == '"') row += '"';
        row += c;
    }
    row += '"';
}

namespace {

// appendField(row, field) writes each field; the commas and the line end are added here.
template <class Field, class AppendField>
std::string joinedRow(const std::vector<Field>& fields, AppendField&& appendField) {
    std::string row;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) row += ',';
        appendField(row, fields[i]);
    }
    row += "\r\n";
    return row;
}

}  // namespace

std::string csvRow(const std::vector<std::string>& fields) {
    return joinedRow(
        fields, [](std::string& row, const std::string& field) { appendCsvField(row, field); });
}

std::string csvRow(const NamedFields& fields) {
    return joinedRow(fields, [](std::string& row, const NamedField& field) {
        if (field.isNumber) {
            appendCsvField(row, std::to_string(field.number));
        } else {
            appendCsvField(row, field.text);
        }
    });
}

}  // namespace merlanto
