// The fixed parts of every screen: the red header with the product line and today's date, the
// blue menu bar with the five titles, the blue band and the red footer; and the shaded backdrop
// with the banner between them. The full redraw is always drawScreenFrame, drawPlainBackdrop,
// drawBackdrop.
#pragma once

#include <string_view>

#include "console/console.h"

namespace merlanto {

// Rows 1, 2, 24 and 25, after clearing the screen. Needs the whole-screen window.
void drawScreenFrame(Console& console);

// Rows 3 to 23 and the banner, then the 30 ms pause. Leaves light green on black.
void drawBackdrop(Console& console);

// At the cursor: two blanks and the hot letter in yellow, the rest and two blanks in light red,
// all on blue.
void writeMenuTitle(Console& console, std::string_view hotLetter, std::string_view rest);

// The date line of the header for a clock reading, e.g. "Lunes 5 de Enero  1998   ".
void writeSpanishDate(Console& console, const CalendarTime& date);

}  // namespace merlanto
