// The screens of the menu "Ayuda": the help index, the pages on using the menus and on
// problems, and the about screen. Each shows its text in a panel and waits.
#pragma once

#include "screens/counter_session.h"

namespace merlanto {

// Three numbered choices; 1, 2 and 3 lead to the other screens, any other number back out.
void showHelpIndex(CounterSession& counter);
// Left only by a key, which it takes.
void showMenuHelp(CounterSession& counter);
// Left by a key, which stays waiting for the menu bar, or by a click anywhere.
void showProblemsHelp(CounterSession& counter);
// Redraws the whole screen under its panel; left like the problems page.
void showAbout(CounterSession& counter);

}  // namespace merlanto
