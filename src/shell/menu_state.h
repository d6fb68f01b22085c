// The menu state's words as the main loop, the pull-down step and the mouse tests use them: what
// a poll cycle hit, and the opening of a menu. The state itself is the counter's
// (screens/counter_session.h).
#pragma once

#include <cstdint>

#include "screens/counter_session.h"

namespace merlanto {

// What the mouse tests of a poll cycle hit, as mouseHit keeps it.
namespace hit {
inline constexpr std::uint16_t nothing = 0;
inline constexpr std::uint16_t title = 1;  // a title on the menu bar
inline constexpr std::uint16_t item = 2;   // an item position of the open pull-down
}  // namespace hit

// Opening menu k always highlights its position k.
inline void selectMenu(MenuState& menu, int index) {
    menu.currentItem = static_cast<std::uint8_t>(index);
    menu.currentMenu = static_cast<std::uint8_t>(index);
}

}  // namespace merlanto
