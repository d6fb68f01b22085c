#include "shell/menu_mouse.h"

#include <array>

#include "console/mouse.h"
#include "screens/menu_layout.h"
#include "shell/menu_state.h"

namespace merlanto {

namespace {

// Pointer columns (from 0) of the item areas. They are the shop's long-standing click areas and
// do not follow the lengths of the texts.
struct ColumnRange {
    int first;
    int last;
};

constexpr std::array<std::array<ColumnRange, kItemCount>, kMenuCount> kItemAreas = {{
    {{{3, 27}, {3, 13}, {3, 13}, {3, 14}, {3, 14}}},
    {{{14, 24}, {14, 27}, {14, 25}, {14, 26}, {14, 23}}},
    {{{30, 42}, {30, 42}, {30, 40}, {30, 44}, {30, 43}}},
    {{{41, 58}, {41, 60}, {41, 63}, {41, 55}, {41, 55}}},
    {{{57, 63}, {57, 67}, {57, 74}, {57, 65}, {57, 65}}},
}};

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

void hitTestMenuTitles() {
    for (int index = 0; index < kMenuCount; ++index) {
        if (pressedOn(titleArea(kMenus[index].title), kMenuBarPointerRow)) {
            selectMenu(index);
            menu.mouseHit = 1;
        }
    }
}

void hitTestMenuItems() {
    const auto& areas = kItemAreas[menu.currentMenu];
    for (int position = 0; position < kItemCount; ++position) {
        if (pressedOn(areas[position], itemRow(position) - 1)) {
            menu.currentItem = static_cast<std::uint8_t>(position);
            menu.mouseHit = 2;
            return;
        }
    }
}

}  // namespace merlanto
