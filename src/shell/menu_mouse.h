// The mouse tests of the menus: a press on a menu-bar title opens that menu, a press on an item
// position of the open pull-down chooses it. A press is the pointer on the area with the left
// button down at the moment of the test; no release is awaited.
#pragma once

#include "screens/counter_session.h"

namespace merlanto {

// Every poll cycle starts here: mouseHit := hit::nothing, and a press the cycle before looked at
// and no test hit is forgotten, so it cannot choose anything later.
void startMenuPollCycle(CounterSession& counter);
// On a press of title k: currentItem := k, currentMenu := k, mouseHit := hit::title.
void hitTestMenuTitles(CounterSession& counter);
// On a press of position i of the open menu: currentItem := i, mouseHit := hit::item.
void hitTestMenuItems(CounterSession& counter);

}  // namespace merlanto
