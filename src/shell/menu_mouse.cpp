/*
 * Turns the pointer's position and the left button into a choice kept in the menu state, where
 * mouseHit tells the caller what to act on. startMenuPollCycle has to come before the tests of a
 * cycle, since they set mouseHit on a hit and never clear it.
 */
#include "shell/menu_mouse.h"

#include "screens/menu_layout.h"
#include "shell/menu_table.h"

namespace merlanto {

namespace {

constexpr int kMenuBarPointerRow = kMenuBarRow - 1;

// The letters of a title: from its hot letter to the end of its rest.
ColumnRange titleArea(const MenuTitle& title) {
    // Pointer columns count from 0, screen columns from 1, and two blanks precede the hot letter:
    // Nuevo, at column 3, gives 4 to 8.
    const int first = title.column + 2 - 1;
    return {first, first + static_cast<int>(title.hotLetter.size() + title.rest.size()) - 1};
}

bool pressedOn(Mouse& mouse, const ColumnRange& area, int pointerRow) {
    const int column = mouse.column();
    if (column < area.first || column > area.last) return false;
    return mouse.row() == pointerRow && mouse.leftDown() == 1;
}

}  // namespace

void startMenuPollCycle(Mouse& mouse, MenuState& menu) {
    menu.mouseHit = MenuHit::nothing;
    mouse.startPollCycle();
}

void hitTestMenuTitles(Mouse& mouse, MenuState& menu) {
    for (int index = 0; index < kMenuCount; ++index) {
        if (pressedOn(mouse, titleArea(kMenuTitles[index]), kMenuBarPointerRow)) {
            selectMenu(menu, index);
            menu.mouseHit = MenuHit::title;
        }
    }
}

void hitTestMenuItems(Mouse& mouse, MenuState& menu) {
    const auto& items = kMenus[menu.currentMenu].items;
    // Positions without text are tested too, so a press can choose them.
    for (int position = 0; position < kItemCount; ++position) {
        if (pressedOn(mouse, items[position].area, itemRow(position) - 1)) {
            menu.currentItem = static_cast<std::uint8_t>(position);
            menu.mouseHit = MenuHit::item;
            return;
        }
    }
}

}  // namespace merlanto
