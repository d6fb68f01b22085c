/*
 * Turns the parameters of a query string into a CatalogueQuery, or into a message for the
 * customer. readCatalogueQuery checks one parameter after another and returns at the first bad
 * one, so a reading carries at most one problem, and its query is then only partly filled. A
 * parameter that is absent or empty leaves the matching default in place. The item kind decides
 * which parameters are looked at: a genre sent for games, for example, is neither checked nor
 * used.
 */
#include "web/query_parameters.h"

#include <charconv>
#include <limits>
#include <optional>

namespace merlanto {

namespace {

// Absent and empty look the same to callers, so "year=" counts as no year at all.
std::string valueOf(const std::multimap<std::string, std::string>& parameters,
                    const std::string& name) {
    const auto found = parameters.find(name);
    return found == parameters.end() ? std::string() : found->second;
}

// A plain decimal number (an optional minus, then at most ten digits) within the bounds.
std::optional<std::int64_t> numberIn(const std::string& text, std::int64_t min, std::int64_t max) {
    // Eleven characters cannot overflow an int64, so a number that is too large is turned away by
    // the bounds below.
    if (text.empty() || text.size() > 11) return std::nullopt;
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, failure] = std::from_chars(text.data(), end, value);
    // from_chars stops quietly at the first character that does not fit: "19x" yields 19 with
    // `stop` on the x, so only a stop at the very end means the whole text was a number.
    if (failure != std::errc() || stop != end || text[0] == '+') return std::nullopt;
    if (value < min || value > max) return std::nullopt;
    return value;
}

// The characters of a UTF-8 text, as a browser's maxlength counts them (a byte that is no
// character's first counts as one).
std::size_t charactersIn(const std::string& text) {
    std::size_t count = 0;
    for (const char c : text) {
        // Bytes of the form 10xxxxxx continue a character and are skipped: "Cría" is five bytes
        // but counts as four.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    }
    return count;
}

// A text parameter within its bound; false when it is too long.
bool readText(const std::multimap<std::string, std::string>& parameters, const std::string& name,
              std::string& into) {
    into = valueOf(parameters, name);
    return charactersIn(into) <= LONGEST_QUERY_TEXT;
}

}  // namespace

QueryReading readCatalogueQuery(const std::multimap<std::string, std::string>& parameters,
                                ItemKind kind) {
    QueryReading reading;
    CatalogueQuery& query = reading.query;
    if (!readText(parameters, "q", query.words)) {
        reading.problem = "La búsqueda es demasiado larga";
        return reading;
    }
    if (!readText(parameters, "shop", query.shop)) {
        reading.problem = "El nombre de la tienda es demasiado largo";
        return reading;
    }
    if (kind == ItemKind::movie) {
        if (!readText(parameters, "genre", query.genre)) {
            reading.problem = "El género es demasiado largo";
            return reading;
        }
        if (const std::string year = valueOf(parameters, "year"); !year.empty()) {
            // Bounding the year to the range of int32 is what keeps the cast below from changing
            // its value.
            const std::optional<std::int64_t> number =
                numberIn(year, std::numeric_limits<std::int32_t>::min(),
                         std::numeric_limits<std::int32_t>::max());
            if (!number) {
                reading.problem = "El año no es un número";
                return reading;
            }
            query.year = static_cast<std::int32_t>(*number);
        }
    } else if (!readText(parameters, "console", query.console)) {
        reading.problem = "La consola es demasiado larga";
        return reading;
    }
    // "on" is what a browser sends for a ticked checkbox that has no value of its own; an unticked
    // one is not sent, which reads as empty here.
    const std::string available = valueOf(parameters, "available");
    if (available == "1" || available == "on") {
        query.availableOnly = true;
    } else if (!available.empty() && available != "0") {
        reading.problem = "available solo puede ser 1 o 0";
        return reading;
    }
    // "newest" is accepted for movies only; for games it falls through to the refusal below.
    // "title" and an empty sort leave the order at its default.
    if (const std::string sort = valueOf(parameters, "sort"); sort == "available") {
        query.order = CatalogueOrder::availableFirst;
    } else if (sort == "newest" && kind == ItemKind::movie) {
        query.order = CatalogueOrder::newest;
    } else if (!sort.empty() && sort != "title") {
        reading.problem = kind == ItemKind::movie ? "sort solo puede ser title, newest o available"
                                                  : "sort solo puede ser title o available";
        return reading;
    }
    if (const std::string page = valueOf(parameters, "page"); !page.empty()) {
        const std::optional<std::int64_t> number = numberIn(page, 1, 1'000'000'000);
        if (!number) {
            reading.problem = "La página no es válida";
            return reading;
        }
        query.page = *number;
    }
    return reading;
}

}  // namespace merlanto
