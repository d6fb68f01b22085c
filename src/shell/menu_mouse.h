// The mouse tests of the menus: a press on a menu-bar title opens that menu, a press on an item
// position of the open pull-down chooses it. A press is the pointer on the area with the left
// button down at the moment of the test; no release is awaited.
#pragma once

namespace merlanto {

// On a press of title k: currentItem := k, currentMenu := k, mouseHit := 1.
void hitTestMenuTitles();
// On a press of position i of the open menu: currentItem := i, mouseHit := 2.
void hitTestMenuItems();

}  // namespace merlanto
