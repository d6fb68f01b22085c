/*
 * Tests the mouse before the keyboard on each pass, so a press returns with any waiting key still
 * unread; a key ends the loop, and Up or Down then moves the highlight, wrapping at both ends.
 */
#include "shell/pull_down.h"

#include "console/pc_keys.h"
#include "screens/menu_layout.h"
#include "shell/menu_drawing.h"
#include "shell/menu_mouse.h"

namespace merlanto {

void pollPullDown(CounterSession& counter, MenuState& menu) {
    drawItemHighlight(counter.console, menu);
    for (;;) {
        startMenuPollCycle(counter.mouse, menu);
        hitTestMenuTitles(counter.mouse, menu);
        hitTestMenuItems(counter.mouse, menu);
        if (menu.mouseHit != MenuHit::nothing) return;
        if (counter.console.keyWaiting()) break;
    }
    menu.lastKey = counter.console.waitKey();
    if (menu.lastKey == scan::up) {
        // From item 0, Up goes to kItemCount - 1.
        menu.currentItem = menu.currentItem == 0 ? kItemCount - 1 : menu.currentItem - 1;
    } else if (menu.lastKey == scan::down) {
        menu.currentItem = menu.currentItem == kItemCount - 1 ? 0 : menu.currentItem + 1;
    }
    drawItemHighlight(counter.console, menu);
}

}  // namespace merlanto
