// A record as one CSV row or one JSON object, written straight into an output buffer: the
// exports write every record of a file this way, so no field goes through a copy of its own.
// The values and their order are those of record_fields.h; the JSON object is byte for byte what
// the JSON library writes for fieldsJson (compact, UTF-8, control characters escaped).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "store/csv_writer.h"
#include "store/record_fields.h"

namespace merlanto {

// A number in decimal, appended.
void appendDecimal(std::string& out, std::int32_t number);
// A code page 437 text as one CSV field in UTF-8.
void appendCsvText(std::string& out, std::string_view cp437, const CsvForm& form);
// A code page 437 text as a JSON string in UTF-8, quotes included.
void appendJsonText(std::string& out, std::string_view cp437);

template <class Record>
void appendCsvRecord(std::string& out, const Record& record, const CsvForm& form = plainCsv) {
    bool first = true;
    visitFields(record, [&](const Column&, const auto& field) {
        using Field = std::remove_cvref_t<decltype(field)>;
        if (!first) out += form.separator;
        first = false;
        if constexpr (std::is_integral_v<Field>) {
            appendDecimal(out, field);
        } else {
            appendCsvText(out, field.view(), form);
        }
    });
    out += "\r\n";
}

template <class Record>
void appendJsonRecord(std::string& out, const Record& record) {
    char opening = '{';
    visitFields(record, [&](const Column& column, const auto& field) {
        using Field = std::remove_cvref_t<decltype(field)>;
        out += opening;
        opening = ',';
        out += '"';
        out += column.name;
        out += "\":";
        if constexpr (std::is_integral_v<Field>) {
            appendDecimal(out, field);
        } else {
            appendJsonText(out, field.view());
        }
    });
    out += '}';
}

}  // namespace merlanto
