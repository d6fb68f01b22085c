// " Ms Dos Shell": the shop keeper's command interpreter run as a child of the program, with the
// terminal handed over to it, and the whole screen redrawn when it ends.
#pragma once

#include "screens/counter_session.h"

namespace merlanto {

// Runs the command interpreter until the user leaves it (EXIT), then redraws the frame, the
// plain backdrop and the backdrop, with the date of that moment in the header. When no
// interpreter can be started the shop keeper is told so and the program waits for a key first.
void runCommandShell(CounterSession& counter);

}  // namespace merlanto
