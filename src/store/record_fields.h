// The records as named fields, the one form in which they leave and enter the shop's files:
// the CSV and JSON exports, the CSV import and the history log all take their field names,
// order and values from here. Texts are UTF-8 outside and code page 437 in the records.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/translation.h"

#include <nlohmann/json_fwd.hpp>

#include "store/cp437_text.h"
#include "store/records.h"
#include "store/short_string.h"

namespace merlanto {

// What a column may hold when a record is brought in from outside.
struct Column {
    std::string_view name;
    // A new entry at the counter always asks for it, and nothing stands in for it.
    bool required = false;
    // Numbers: the range the counter lets into the field (16-bit fields narrow it further).
    std::int32_t min = std::numeric_limits<std::int32_t>::min();
    std::int32_t max = std::numeric_limits<std::int32_t>::max();
    // Status texts: the two the program writes; empty for free text.
    std::array<std::string_view, 2> statuses{};
};

// Calls visit(column, field) for each field of the record in the order of the exported
// columns; field is the record's own int32_t, int16_t or ShortString member.
template <class Record, class Visitor>
requires std::is_same_v<std::remove_const_t<Record>, MovieRecord>
void visitFields(Record& movie, Visitor&& visit) {
    visit(Column{.name = "code", .required = true}, movie.code);
    visit(Column{.name = "title"}, movie.title);
    visit(Column{.name = "year"}, movie.year);
    visit(Column{.name = "genre"}, movie.genre);
    visit(Column{.name = "duration"}, movie.duration);
    visit(Column{.name = "director"}, movie.director);
    visit(Column{.name = "cast"}, movie.cast);
    visit(Column{.name = "rating", .required = true, .min = 1, .max = 4}, movie.rating);
    visit(Column{.name = "quantity"}, movie.quantity);
    visit(Column{.name = "price"}, movie.price);
    visit(Column{.name = "status", .statuses = {MOVIE_AVAILABLE, MOVIE_RENTED}}, movie.status);
    visit(Column{.name = "renterCode"}, movie.renterCode);
    visit(Column{.name = "returnDate"}, movie.returnDate);
}

template <class Record, class Visitor>
requires std::is_same_v<std::remove_const_t<Record>, GameRecord>
void visitFields(Record& game, Visitor&& visit) {
    visit(Column{.name = "code", .required = true}, game.code);
    visit(Column{.name = "name"}, game.name);
    visit(Column{.name = "console"}, game.console);
    visit(Column{.name = "price"}, game.price);
    visit(Column{.name = "quantity"}, game.quantity);
    visit(Column{.name = "status", .statuses = {GAME_AVAILABLE, GAME_RENTED}}, game.status);
}

template <class Record, class Visitor>
requires std::is_same_v<std::remove_const_t<Record>, MemberRecord>
void visitFields(Record& member, Visitor&& visit) {
    visit(Column{.name = "code", .required = true}, member.code);
    visit(Column{.name = "name"}, member.name);
    visit(Column{.name = "dni"}, member.dni);
    visit(Column{.name = "address"}, member.address);
    visit(Column{.name = "phone"}, member.phone);
}

template <class Record>
std::vector<Column> columnsOf() {
    std::vector<Column> columns;
    const Record record{};
    visitFields(record, [&](const Column& column, const auto&) { columns.push_back(column); });
    return columns;
}

// One field's value: a number, or a text in UTF-8.
struct NamedField {
    std::string_view name;
    bool isNumber = false;
    std::int32_t number = 0;
    std::string text;
};
using NamedFields = std::vector<NamedField>;

template <class Record>
NamedFields namedFields(const Record& record) {
    NamedFields fields;
    visitFields(record, [&](const Column& column, const auto& field) {
        using Field = std::remove_cvref_t<decltype(field)>;
        NamedField& named = fields.emplace_back();
        named.name = column.name;
        if constexpr (std::is_integral_v<Field>) {
            named.isNumber = true;
            named.number = field;
        } else {
            named.text = utf8FromCp437(field.view());
        }
    });
    return fields;
}

// A field's value as a CSV cell shows it: the text, or the number in decimal.
std::string cellText(const NamedField& field);
// The fields as one JSON object, numbers as numbers.
nlohmann::ordered_json fieldsJson(const NamedFields& fields);
// That object as one line of JSON text; bytes that are not UTF-8 become U+FFFD.
std::string fieldsJsonText(const NamedFields& fields);

// A text field whose length byte says more than the field can hold: a damaged or foreign
// record. Readers take the field's capacity instead.
struct OverlongText {
    std::string_view column;
    unsigned lengthByte = 0;
    std::size_t capacity = 0;
};

template <class Record>
std::vector<OverlongText> overlongTexts(const Record& record) {
    std::vector<OverlongText> found;
    visitFields(record, [&](const Column& column, const auto& field) {
        using Field = std::remove_cvref_t<decltype(field)>;
        if constexpr (!std::is_integral_v<Field>) {
            const auto lengthByte = static_cast<unsigned char>(field.raw()[0]);
            if (lengthByte > Field::capacity) {
                found.push_back({column.name, lengthByte, Field::capacity});
            }
        }
    });
    return found;
}

// "title: length byte 200 is beyond the field's 40 characters"
std::string overlongTextProblem(const OverlongText& text);

// The record a new entry at the counter starts from in a fresh program: zeros, empty texts,
// and the status of a new record.
template <class Record>
Record newEntry() {
    Record record{};
    visitFields(record, [](const Column& column, auto& field) {
        using Field = std::remove_cvref_t<decltype(field)>;
        if constexpr (!std::is_integral_v<Field>) {
            if (!column.statuses[0].empty()) field.assign(column.statuses[0]);
        }
    });
    return record;
}

// Why a cell cannot go into its field, or empty when it can. Numbers are plain decimals
// (an optional minus, then digits); texts are UTF-8 with a code page 437 byte for each
// character, at most the field's capacity long. `bytes` is storage for the converted text.
std::string numberProblem(std::string_view cell, std::int64_t min, std::int64_t max,
                          std::int32_t& value);
std::string textProblem(std::string_view cell, std::size_t capacity, std::string& bytes);

// The number of a column among the record's fields (0 for the first exported column), or -1
// when the record has no field of that name.
template <class Record>
int columnNumber(std::string_view columnName) {
    int number = -1;
    int at = 0;
    const Record record{};
    visitFields(record, [&](const Column& column, const auto&) {
        if (column.name == columnName) number = at;
        ++at;
    });
    return number;
}

// A cell that could not go into its field: its place in the row, and why.
struct CellProblem {
    std::size_t cell = 0;
    std::string why;
};

// Sets the record's fields from the cells of one row: cellOfField[f] is the index of the cell
// for field number f (see columnNumber), or -1 when the row has none for it. The problems are
// added in the order of the cells. An empty cell leaves the field as it is (the value of a new
// entry) unless the column is required.
template <class Record, class Cells>
void setFields(Record& record, const std::vector<int>& cellOfField, const Cells& cells,
               std::vector<CellProblem>& problems) {
    const std::size_t problemsBefore = problems.size();
    std::string bytes;
    std::size_t at = 0;
    visitFields(record, [&](const Column& column, auto& field) {
        const int cellAt = at < cellOfField.size() ? cellOfField[at] : -1;
        ++at;
        if (cellAt < 0) return;
        const std::string_view cell = cells[static_cast<std::size_t>(cellAt)];
        auto problem = [&](std::string why) {
            problems.push_back({static_cast<std::size_t>(cellAt), std::move(why)});
        };
        using Field = std::remove_cvref_t<decltype(field)>;
        if (cell.empty()) {
            if (column.required) problem(tr("empty, but every record needs one"));
            return;
        }
        if constexpr (std::is_integral_v<Field>) {
            const std::int64_t min =
                std::max<std::int64_t>(column.min, std::numeric_limits<Field>::min());
            const std::int64_t max =
                std::min<std::int64_t>(column.max, std::numeric_limits<Field>::max());
            std::int32_t value = 0;
            std::string why = numberProblem(cell, min, max, value);
            if (why.empty()) {
                field = static_cast<Field>(value);
            } else {
                problem(std::move(why));
            }
        } else {
            std::string why = textProblem(cell, Field::capacity, bytes);
            if (why.empty() && !column.statuses[0].empty() && bytes != column.statuses[0] &&
                bytes != column.statuses[1]) {
                why = filled(tr("\"{1}\" is not a status the program writes ({2} or {3})"),
                             {cell, column.statuses[0], column.statuses[1]});
            }
            if (why.empty()) {
                field.assign(bytes);
            } else {
                problem(std::move(why));
            }
        }
    });
    std::stable_sort(problems.begin() + static_cast<std::ptrdiff_t>(problemsBefore), problems.end(),
                     [](const CellProblem& a, const CellProblem& b) { return a.cell < b.cell; });
}

// One cell into the field named `columnName`: empty when it went in, otherwise why not.
template <class Record>
std::string setField(Record& record, std::string_view columnName, std::string_view cell) {
    const int number = columnNumber<Record>(columnName);
    if (number < 0) return tr("no such field");
    std::vector<int> cellOfField(static_cast<std::size_t>(number) + 1, -1);
    cellOfField.back() = 0;
    std::vector<CellProblem> problems;
    setFields(record, cellOfField, std::vector<std::string_view>{cell}, problems);
    return problems.empty() ? std::string() : problems.front().why;
}

}  // namespace merlanto
