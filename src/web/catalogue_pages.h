// The catalogue's pages for customers, in Spanish, built on the server: one page per shelf with
// its search form, the items of one page of answers and the links to the other pages; and the
// same answers as JSON. Usable on a phone and without scripts; nothing of the members, no renter
// and no return date (no item holds them). Every field comes from the kind's field list.
#pragma once

#include <string>
#include <string_view>

#include "reading/catalogue_source.h"

namespace merlanto {

// What the shop keeper chooses of the pages.
struct PageSettings {
    std::string shopName = "Videoclub";
    std::string currency = "€";  // written after a price: "300 €"
};

// The choices the form offers come from the view.
std::string cataloguePage(const PageSettings& settings, const CatalogueView& view, ItemKind kind,
                          const CatalogueQuery& query, const CataloguePage& page);

// A page that says why a question cannot be answered, with the way back to the catalogue.
std::string errorPage(const PageSettings& settings, std::string_view text);

// {"total":N,"page":P,"pages":K,"items":[...]}, each item with its fields by their names, its
// availability, and a chain's shops when it has them.
std::string catalogueJson(ItemKind kind, const CataloguePage& page);

}  // namespace merlanto
