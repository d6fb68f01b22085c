// Drawing helpers shared by every screen: a solid bar, the framed panel the commands work in, and
// the plain shaded backdrop of rows 3 to 23. They draw in the current window.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/console.h"

namespace merlanto {

// The character `times` times at the cursor, in the current colours.
void writeRepeated(Console& console, std::uint8_t character, int times);

// 80 solid blocks from (column, row) in the current colours.
void drawBar(Console& console, int column, int row);

// A double-framed panel with a dotted top-left corner, a blanked inside and the title over the
// top edge. Leaves light green on black, the colours the commands write in.
void drawPanel(Console& console, int left, int top, int right, int bottom, std::string_view title);

// Rows 3 to 23 shaded in light red on black; leaves those colours.
void drawPlainBackdrop(Console& console);

}  // namespace merlanto
