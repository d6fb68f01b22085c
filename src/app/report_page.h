// The shop's report as one self-contained page, in the user's language: the takings first, a
// chart of the takings and one of the rentals of each day (boxes drawn with CSS, their text at a
// fixed size whatever the range), the day table and the ten rented most. No script and nothing
// from outside (the page forbids both); it reads on a phone and prints on A4 or Letter.
#pragma once

#include <string>
#include <vector>

#include "reading/shop_report.h"

namespace merlanto {

std::string reportPage(const ShopReport& report, const ReportPeriod& period);

// The page of a chain's shops: their figures added up, the charts with a bar of each shop's
// colour in each day, a table of the shops, and the rankings with the shop of each. One shop
// without a name is the shop's own page.
std::string reportPage(const std::vector<NamedReport>& shops, const ReportPeriod& period);

}  // namespace merlanto
