// The catalogue's pages for customers, in Spanish, built on the server: one page per shelf with
// its search form, the items of one page of answers and the links to the neighbouring pages;
// and the same answers as JSON. Usable on a phone and without scripts; nothing of the members,
// no renter and no return date (the shelves do not hold them).
#pragma once

#include <string>

#include "reading/catalogue.h"

namespace merlanto {

std::string moviesPage(const MovieShelf& shelf, const CatalogueQuery& query,
                       const CataloguePage<CatalogueMovie>& page);
std::string gamesPage(const CatalogueQuery& query, const CataloguePage<CatalogueGame>& page);

// {"total":N,"page":P,"pages":K,"items":[...]}
std::string moviesJson(const CataloguePage<CatalogueMovie>& page);
std::string gamesJson(const CataloguePage<CatalogueGame>& page);

}  // namespace merlanto
