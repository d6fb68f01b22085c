#include "shell/pull_down.h"

#include "console/pc_keys.h"
#include "screens/menu_layout.h"
#include "shell/menu_drawing.h"
#include "shell/menu_mouse.h"
#include "shell/menu_state.h"

namespace merlanto {

void pollPullDown(CounterSession& counter) {
    MenuState& menu = counter.menu;
    drawItemHighlight(counter);
    for (;;) {
        startMenuPollCycle(counter);
        hitTestMenuTitles(counter);
        hitTestMenuItems(counter);
        if (menu.mouseHit == hit::title || menu.mouseHit == hit::item) return;
        if (counter.console.keyWaiting()) break;
    }
    menu.lastKey = counter.console.waitKey();
    if (menu.lastKey == scan::up) {
        menu.currentItem = menu.currentItem == 0 ? kItemCount - 1 : menu.currentItem - 1;
    } else if (menu.lastKey == scan::down) {
        menu.currentItem = menu.currentItem == kItemCount - 1 ? 0 : menu.currentItem + 1;
    }
    drawItemHighlight(counter);
}

}  // namespace merlanto
