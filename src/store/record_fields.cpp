/*
 * Turns named fields into cell text and JSON, and checks cells on their way back into a record.
 * Outward, fieldsJsonText serialises what fieldsJson builds. Inward, setFields calls numberProblem
 * or textProblem; both return an empty string for success, and only then may the value in their
 * last argument be used.
 */
#include "store/record_fields.h"

#include "base/translation.h"

#include <charconv>

#include <nlohmann/json.hpp>

namespace merlanto {

std::string cellText(const NamedField& field) {
    return field.isNumber ? std::to_string(field.number) : field.text;
}

// ordered_json keeps insertion order, so the keys follow the order of the fields.
nlohmann::ordered_json fieldsJson(const NamedFields& fields) {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (const NamedField& field : fields) {
        const std::string name(field.name);
        if (field.isNumber) {
            object[name] = field.number;
        } else {
            object[name] = field.text;
        }
    }
    return object;
}

std::string fieldsJsonText(const NamedFields& fields) {
    // The default error handler would throw on invalid UTF-8.
    return fieldsJson(fields).dump(-1, ' ', false,
                                   nlohmann::ordered_json::error_handler_t::replace);
}

std::string overlongTextProblem(const OverlongText& text) {
    return filled(tr("{1}: length byte {2} is beyond the field's {3} characters"),
                  {text.column, std::to_string(text.lengthByte), std::to_string(text.capacity)});
}

std::string numberProblem(std::string_view cell, std::int64_t min, std::int64_t max,
                          std::int32_t& value) {
    // Built by appending: GCC 12 at -O3 takes "\"" + std::string(cell) for an overlapping copy.
    std::string shown = "\"";
    shown.append(cell).append("\"");
    const std::size_t digitsFrom = cell.starts_with('-') ? 1 : 0;
    const std::string_view digits = cell.substr(digitsFrom);
    const bool allDigits = !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) {
        return c >= '0' && c <= '9';
    });
    if (!allDigits) return filled(tr("{1} is not a whole number"), {shown});
    std::int64_t parsed = 0;
    const auto [end, error] = std::from_chars(cell.data(), cell.data() + cell.size(), parsed);
    // Digits too many for 64 bits make from_chars report an error, so they end as out of range,
    // like "5" where 1 to 4 is allowed.
    if (error == std::errc() && end == cell.data() + cell.size() && parsed >= min &&
        parsed <= max) {
        // Loses nothing while min and max fit in 32 bits, as those from setFields do.
        value = static_cast<std::int32_t>(parsed);
        return {};
    }
    return filled(tr("{1} is out of range ({2} to {3})"),
                  {shown, std::to_string(min), std::to_string(max)});
}

std::string textProblem(std::string_view cell, std::size_t capacity, std::string& bytes) {
    std::string problem = convertToCp437(cell, bytes);
    if (!problem.empty()) return problem;
    // The converted text has one byte per character, so "ñ", two bytes in UTF-8, counts once.
    if (bytes.size() > capacity) {
        return filled(tr("{1} characters, the field holds {2}"),
                      {std::to_string(bytes.size()), std::to_string(capacity)});
    }
    return {};
}

}  // namespace merlanto
