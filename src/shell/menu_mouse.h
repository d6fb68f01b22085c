// The mouse tests of the menus: a press on a menu-bar title opens that menu, a press on an item
// position of the open pull-down chooses it. A press is the pointer on the area with the left
// button down at the moment of the test; no release is awaited.
#pragma once

#include "console/mouse.h"
#include "shell/menu_state.h"

namespace merlanto {

// Every poll cycle starts here: mouseHit := MenuHit::nothing, and a press the cycle before
// looked at and no test hit is forgotten, so it cannot choose anything later.
void startMenuPollCycle(Mouse& mouse, MenuState& menu);
// On a press of title k: currentItem := k, currentMenu := k, mouseHit := MenuHit::title.
void hitTestMenuTitles(Mouse& mouse, MenuState& menu);
// On a press of position i of the open menu: currentItem := i, mouseHit := MenuHit::item.
void hitTestMenuItems(Mouse& mouse, MenuState& menu);

}  // namespace merlanto
