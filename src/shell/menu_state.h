// The menu state the main loop, the pull-down step, the menu drawing and the mouse tests share:
// which menu is open, its highlighted position, what the last poll cycle's press hit, and the
// last key read in an open pull-down. Only the shell reads it; the commands never see it.
#pragma once

#include <cstdint>

namespace merlanto {

// What the mouse tests of a poll cycle hit.
enum class MenuHit : std::uint8_t {
    nothing,
    title,  // a title on the menu bar
    item,   // an item position of the open pull-down
};

struct MenuState {
    std::uint8_t currentMenu = 0;  // 0 Nuevo, 1 Socio, 2 Listar, 3 Cambios, 4 Ayuda
    std::uint8_t currentItem = 0;  // highlighted position 0..4 of the open pull-down
    MenuHit mouseHit = MenuHit::nothing;
    std::uint8_t lastKey = 0;  // last key byte read while a pull-down is open
};

// Opening menu k always highlights its position k.
inline void selectMenu(MenuState& menu, int index) {
    menu.currentItem = static_cast<std::uint8_t>(index);
    menu.currentMenu = static_cast<std::uint8_t>(index);
}

}  // namespace merlanto
