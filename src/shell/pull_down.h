// The pull-down step, called over and over by the main loop while a pull-down is open: it draws
// the highlight, polls the mouse and the keyboard until something happens, moves the highlight
// on Up and Down, and returns so the main loop can act on the key or the press.
#pragma once

#include "screens/counter_session.h"
#include "shell/menu_state.h"

namespace merlanto {

// Returns after a press (mouseHit MenuHit::title or MenuHit::item, lastKey unchanged) or after
// reading exactly one key byte into lastKey (mouseHit MenuHit::nothing).
void pollPullDown(CounterSession& counter, MenuState& menu);

}  // namespace merlanto
