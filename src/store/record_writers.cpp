/*
 * Appends single values to an output buffer as CSV or JSON text; the record templates in the
 * header add the separators, names and braces around them. The text writers look for characters to
 * escape in the code page 437 bytes and hand the runs between them to appendUtf8FromCp437, so
 * escaping is settled byte by byte before the conversion.
 */
#include "store/record_writers.h"

#include <array>
#include <charconv>

#include "store/cp437_text.h"

namespace merlanto {

void appendDecimal(std::string& out, std::int32_t number) {
    // The longest value, -2147483648, takes 11 characters, so the conversion cannot run out of
    // room and error needs no check.
    std::array<char, 12> digits{};
    const auto [end, error] = std::to_chars(digits.data(), digits.data() + digits.size(), number);
    out.append(digits.data(), end);
}

void appendCsvText(std::string& out, std::string_view cp437, const CsvForm& form) {
    // The characters that call for quotes are all ASCII, the same byte in both encodings.
    const char specials[] = {form.separator, '"', '\r', '\n', '\0'};
    const bool quoted = cp437.find_first_of(specials) != std::string_view::npos;
    if (quoted) out += '"';
    // Added after the opening quote, so in a quoted field the guard is part of the value.
    if (form.guardFormulas && needsFormulaGuard(cp437)) out += formulaGuard;
    if (!quoted) {
        appendUtf8FromCp437(out, cp437);
        return;
    }
    std::size_t from = 0;
    for (std::size_t quote = cp437.find('"'); quote != std::string_view::npos;
         quote = cp437.find('"', from)) {
        // The run takes its quote along and the next line adds the second one: a"b comes out as
        // "a""b".
        appendUtf8FromCp437(out, cp437.substr(from, quote + 1 - from));
        out += '"';
        from = quote + 1;
    }
    appendUtf8FromCp437(out, cp437.substr(from));
    out += '"';
}

void appendJsonText(std::string& out, std::string_view cp437) {
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    std::size_t plainFrom = 0;
    for (std::size_t i = 0; i < cp437.size(); ++i) {
        const auto byte = static_cast<unsigned char>(cp437[i]);
        // Bytes from 0x80 up stay in the run; as a signed char they would compare below 0x20 and
        // be escaped.
        if (byte >= 0x20 && byte != '"' && byte != '\\') continue;
        appendUtf8FromCp437(out, cp437.substr(plainFrom, i - plainFrom));
        plainFrom = i + 1;
        switch (byte) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += "\\u00";
                out += hex[byte >> 4];
                out += hex[byte & 0x0F];
                break;
        }
    }
    appendUtf8FromCp437(out, cp437.substr(plainFrom));
    out += '"';
}

}  // namespace merlanto
