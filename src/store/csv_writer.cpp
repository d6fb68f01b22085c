#include "store/csv_writer.h"

namespace merlanto {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// A text a spreadsheet would read as a number, a date or a time: it starts with a digit
// (007, 1e5, 3/4, 1:30, 2026-03-02), or with a sign of one before a digit ((3), .5, ,5, $5; the
// euro sign too), blanks before it passed over.
bool looksLikeANumber(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    if (text.empty()) return false;
    if (isDigit(text.front())) return true;
    for (const std::string_view sign : {"(", ".", ",", "$", "\u20AC"}) {
        if (text.size() > sign.size() && text.starts_with(sign) && isDigit(text[sign.size()])) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool needsFormulaGuard(std::string_view text) {
    if (text.empty()) return false;
    if (looksLikeANumber(text)) return true;
    switch (text.front()) {
        case '=':
        case '+':
        case '-':
        case '@':
        case '\t':
        case '\r':
        case formulaGuard:
            return true;
        default:
            return false;
    }
}

void removeFormulaGuard(std::string& cell) {
    // '=1 becomes =1, but 'abc stays, since its rest needs no guard.
    if (cell.size() > 1 && cell.front() == formulaGuard &&
        needsFormulaGuard(std::string_view(cell).substr(1))) {
        cell.erase(0, 1);
    }
}

void appendCsvField(std::string& row, std::string_view field, const CsvForm& form, bool isText) {
    const bool guarded = isText && form.guardFormulas && needsFormulaGuard(field);
    const char specials[] = {form.separator, '"', '\r', '\n', '\0'};
    if (field.find_first_of(specials) == std::string_view::npos) {
        if (guarded) row += formulaGuard;
        row += field;
        return;
    }
    row += '"';
    // The guard goes inside the quotes: -a;b becomes "'-a;b".
    if (guarded) row += formulaGuard;
    for (const char c : field) {
        if (c == '"') row += '"';
        row += c;
    }
    row += '"';
}

std::string csvRow(const std::vector<std::string>& fields, const CsvForm& form) {
    std::string row;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) row += form.separator;
        // Every field counts as text here, so a guarding form writes -5 as '-5.
        appendCsvField(row, fields[i], form);
    }
    row += "\r\n";
    return row;
}

}  // namespace merlanto
