// A customer's question from the query string of a catalogue address: q, genre, year,
// available=1 and page; or why it cannot be answered. Other parameters are left aside, and of a
// parameter given twice the first counts.
#pragma once

#include <map>
#include <string>

#include "reading/catalogue.h"

namespace merlanto {

// The longest search or genre a customer may send, in bytes.
inline constexpr std::size_t LONGEST_QUERY_TEXT = 200;

struct QueryReading {
    CatalogueQuery query;
    std::string problem;  // empty when the query can be answered
};

// For movies: all five parameters; for games the genre and the year are left aside.
QueryReading readCatalogueQuery(const std::multimap<std::string, std::string>& parameters,
                                bool forMovies);

}  // namespace merlanto
