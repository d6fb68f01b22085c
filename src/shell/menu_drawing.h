// Drawing of the menus: the titles on the menu bar, the highlighted title, the pull-down box with
// its frame, red inside and black shadow, the item texts and the highlighted item. All draw at
// screen cells with the whole-screen window; they read the menu state.
#pragma once

namespace merlanto {

// The five titles in their normal look. Leaves light red on blue.
void drawMenuBar();
// The title of the open menu in green on red. Leaves green on red.
void highlightMenuTitle();
// Menu bar with the open title highlighted, then the box, its inside and its shadow. Leaves
// black on red.
void drawMenuBox(int x1, int y1, int x2, int y2);
// Backdrop, box and item texts of the open menu. Leaves cyan on red.
void drawPullDown();
// The five item texts in cyan on red.
void drawMenuItems();
// The items, then the highlighted one in white on magenta. Leaves green on black.
void drawItemHighlight();

}  // namespace merlanto
