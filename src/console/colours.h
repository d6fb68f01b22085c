// The sixteen PC colours by number; backgrounds use 0 to 7, blink adds 128 to a foreground.
#pragma once

namespace merlanto {

enum Colour : int {
    BLACK = 0,
    BLUE = 1,
    GREEN = 2,
    CYAN = 3,
    RED = 4,
    MAGENTA = 5,
    BROWN = 6,
    LIGHT_GRAY = 7,
    DARK_GRAY = 8,
    LIGHT_BLUE = 9,
    LIGHT_CYAN = 11,
    LIGHT_GREEN = 10,
    LIGHT_RED = 12,
    LIGHT_MAGENTA = 13,
    YELLOW = 14,
    WHITE = 15,
    BLINK = 128,
};

}  // namespace merlanto
