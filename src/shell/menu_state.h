// The menu state the main loop, the pull-down step, the menu drawing and the mouse tests share.
#pragma once

#include <cstdint>

namespace merlanto {

// What the mouse tests of a poll cycle hit, as mouseHit keeps it.
namespace hit {
inline constexpr std::uint16_t nothing = 0;
inline constexpr std::uint16_t title = 1;  // a title on the menu bar
inline constexpr std::uint16_t item = 2;   // an item position of the open pull-down
}  // namespace hit

struct MenuState {
    std::uint8_t currentMenu = 0;           // 0 Nuevo, 1 Socio, 2 Listar, 3 Cambios, 4 Ayuda
    std::uint8_t currentItem = 0;           // highlighted position 0..4 of the open pull-down
    std::uint16_t mouseHit = hit::nothing;  // what the last poll cycle hit
    std::uint8_t lastKey = 0;               // last key byte read while a pull-down is open
};

extern MenuState menu;

// Opening menu k always highlights its position k.
inline void selectMenu(int index) {
    menu.currentItem = static_cast<std::uint8_t>(index);
    menu.currentMenu = static_cast<std::uint8_t>(index);
}

}  // namespace merlanto
