// Drawing of the menus: the titles on the menu bar, the highlighted title, the pull-down box with
// its frame, red inside and black shadow, the item texts and the highlighted item. All draw at
// screen cells with the whole-screen window; those of the open menu read the menu state.
#pragma once

#include "console/console.h"
#include "shell/menu_state.h"

namespace merlanto {

// The five titles in their normal look. Leaves light red on blue.
void drawMenuBar(Console& console);
// The title of the open menu in green on red. Leaves green on red.
void highlightMenuTitle(Console& console, const MenuState& menu);
// Menu bar with the open title highlighted, then the box, its inside and its shadow. Leaves
// black on red.
void drawMenuBox(Console& console, const MenuState& menu, int x1, int y1, int x2, int y2);
// Backdrop, box and item texts of the open menu. Leaves cyan on red.
void drawPullDown(Console& console, const MenuState& menu);
// The five item texts in cyan on red.
void drawMenuItems(Console& console, const MenuState& menu);
// The items, then the highlighted one in white on magenta. Leaves green on black.
void drawItemHighlight(Console& console, const MenuState& menu);

}  // namespace merlanto
