// The menu state the main loop, the pull-down step, the menu drawing and the mouse tests share.
#pragma once

#include <cstdint>

namespace merlanto {

struct MenuState {
    std::uint8_t currentMenu = 0;  // 0 Nuevo, 1 Socio, 2 Listar, 3 Cambios, 4 Ayuda
    std::uint8_t currentItem = 0;  // highlighted position 0..4 of the open pull-down
    std::uint16_t mouseHit = 0;    // last poll cycle: 0 nothing, 1 a title, 2 an item position
    std::uint8_t lastKey = 0;      // last key byte read while a pull-down is open
};

extern MenuState menu;

// Opening menu k always highlights its position k.
inline void selectMenu(int index) {
    menu.currentItem = static_cast<std::uint8_t>(index);
    menu.currentMenu = static_cast<std::uint8_t>(index);
}

}  // namespace merlanto
