// The shop's report as one self-contained page: the same tables as the text, and a bar chart of
// the rentals of each day drawn in SVG. No script and nothing from outside (the page forbids
// both), readable on a phone and printable.
#pragma once

#include <string>

#include "reading/shop_report.h"

namespace merlanto {

std::string reportPage(const ShopReport& report, const ReportPeriod& period);

}  // namespace merlanto
