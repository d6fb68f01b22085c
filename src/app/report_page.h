// The shop's report as one self-contained page, in the user's language: the takings first, a
// chart of the takings and one of the rentals of each day (boxes drawn with CSS, their text at a
// fixed size whatever the range), the day table and the ten rented most. No script and nothing
// from outside (the page forbids both); it reads on a phone and prints on A4 or Letter.
#pragma once

#include <string>

#include "reading/shop_report.h"

namespace merlanto {

std::string reportPage(const ShopReport& report, const ReportPeriod& period);

}  // namespace merlanto
