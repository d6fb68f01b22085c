// The mouse as the menus, listings and help screens poll it: pointer cell counted from 0, left
// button state, and the show counter that decides whether the pointer is visible. Without a
// pointing device the left button always reads as up.
#pragma once

#include <cstdint>

namespace merlanto {

class Terminal;

// Binds the mouse layer to the terminal with its start state (no driver found yet, hidden).
void startMouse(Terminal& terminal);

void mouseReset();
// Starts one poll cycle of the menus and reads the input that has arrived. A press counts for
// the cycle that first looks at it (as a press where it was made, even when the button went up
// again before that look); a press that no test of that cycle hit is forgotten here. A button
// still held presses anew.
void startMousePollCycle();
void mouseShow();
void mouseHide();
// The pointer as the input read so far left it: at the start of the cycle or in a key test.
int mouseColumn();
int mouseRow();
int mouseLeftDown();

// What the reset learnt of the device, and the show counter (visible at 0).
std::uint8_t mousePresent();
std::uint16_t mouseButtons();
int mouseShowCounter();
bool mousePointerVisible();

}  // namespace merlanto
