// A customer's question from the query string of a catalogue address: q, genre, year (movies),
// console (games), shop, available=1, sort and page; or why it cannot be answered. Other
// parameters are left aside, and of a parameter given twice the first counts.
#pragma once

#include <cstddef>
#include <map>
#include <string>

#include "reading/catalogue_source.h"

namespace merlanto {

// The longest search, genre, console or shop a customer may send, in characters: as many as a
// record's longest text holds, so whatever a list offers can be asked for.
inline constexpr std::size_t LONGEST_QUERY_TEXT = 200;

struct QueryReading {
    CatalogueQuery query;
    std::string problem;  // empty when the query can be answered
};

QueryReading readCatalogueQuery(const std::multimap<std::string, std::string>& parameters,
                                ItemKind kind);

}  // namespace merlanto
