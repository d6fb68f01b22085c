/*
 * Reads the catalogue parameters one by one into a query and stops at the first that cannot be
 * accepted. The problem text is then set and the query is left half filled, so a caller must look
 * at the problem before using the query. Absent and empty parameters are treated alike and leave
 * the query's defaults for the year, the page and availability.
 */
#include "web/query_parameters.h"

#include <charconv>
#include <limits>
#include <optional>

namespace merlanto {

namespace {

// An absent parameter and one given as "year=" both come back empty.
std::string valueOf(const std::multimap<std::string, std::string>& parameters,
                    const std::string& name) {
    const auto found = parameters.find(name);
    return found == parameters.end() ? std::string() : found->second;
}

// A plain decimal number (an optional minus, then at most ten digits) within the bounds.
std::optional<std::int64_t> numberIn(const std::string& text, std::int64_t min, std::int64_t max) {
    // Eleven characters are just enough for "-2147483648", the lowest year accepted.
    if (text.empty() || text.size() > 11) return std::nullopt;
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, failure] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character that is no digit, so "12a" leaves stop before end
    // and is refused.
    if (failure != std::errc() || stop != end || text[0] == '+') return std::nullopt;
    if (value < min || value > max) return std::nullopt;
    return value;
}

}  // namespace

QueryReading readCatalogueQuery(const std::multimap<std::string, std::string>& parameters,
                                bool forMovies) {
    QueryReading reading;
    CatalogueQuery& query = reading.query;
    query.words = valueOf(parameters, "q");
    // Counted in bytes: an accented letter in UTF-8 takes two.
    if (query.words.size() > LONGEST_QUERY_TEXT) {
        reading.problem = "La busqueda es demasiado larga";
        return reading;
    }
    if (forMovies) {
        query.genre = valueOf(parameters, "genre");
        if (query.genre.size() > LONGEST_QUERY_TEXT) {
            reading.problem = "El genero es demasiado largo";
            return reading;
        }
        if (const std::string year = valueOf(parameters, "year"); !year.empty()) {
            // These bounds make the cast below lossless: "2147483648" is refused here instead of
            // wrapping to a negative year.
            const std::optional<std::int64_t> number =
                numberIn(year, std::numeric_limits<std::int32_t>::min(),
                         std::numeric_limits<std::int32_t>::max());
            if (!number) {
                reading.problem = "El año no es un numero";
                return reading;
            }
            query.year = static_cast<std::int32_t>(*number);
        }
    }
    const std::string available = valueOf(parameters, "available");
    // "on" is what a browser sends for a ticked checkbox that has no value of its own.
    if (available == "1" || available == "on") {
        query.availableOnly = true;
    } else if (!available.empty() && available != "0") {
        reading.problem = "available solo puede ser 1 o 0";
        return reading;
    }
    if (const std::string page = valueOf(parameters, "page"); !page.empty()) {
        // Pages count from 1, so "0" and "-1" are refused.
        const std::optional<std::int64_t> number = numberIn(page, 1, 1'000'000'000);
        if (!number) {
            reading.problem = "La pagina no es valida";
            return reading;
        }
        query.page = *number;
    }
    return reading;
}

}  // namespace merlanto
