#include "shell/menu_mouse.h"

#include "console/mouse.h"
#include "screens/menu_layout.h"
#include "shell/menu_state.h"
#include "shell/menu_table.h"

namespace merlanto {

namespace {

constexpr int kMenuBarPointerRow = kMenuBarRow - 1;

// The letters of a title: from its hot letter to the end of its rest.
ColumnRange titleArea(const MenuTitle& title) {
    const int first = title.column + 2 - 1;
    return {first, first + static_cast<int>(title.hotLetter.size() + title.rest.size()) - 1};
}

bool pressedOn(const ColumnRange& area, int pointerRow) {
    const int column = mouseColumn();
    if (column < area.first || column > area.last) return false;
    return mouseRow() == pointerRow && mouseLeftDown() == 1;
}

}  // namespace

void startMenuPollCycle() {
    menu.mouseHit = hit::nothing;
    startMousePollCycle();
}

void hitTestMenuTitles() {
    for (int index = 0; index < kMenuCount; ++index) {
        if (pressedOn(titleArea(kMenuTitles[index]), kMenuBarPointerRow)) {
            selectMenu(index);
            menu.mouseHit = hit::title;
        }
    }
}

void hitTestMenuItems() {
    const auto& items = kMenus[menu.currentMenu].items;
    for (int position = 0; position < kItemCount; ++position) {
        if (pressedOn(items[position].area, itemRow(position) - 1)) {
            menu.currentItem = static_cast<std::uint8_t>(position);
            menu.mouseHit = hit::item;
            return;
        }
    }
}

}  // namespace merlanto
