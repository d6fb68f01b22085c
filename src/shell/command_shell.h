// " Ms Dos Shell": the shop keeper's command interpreter run as a child of the program, with the
// terminal handed over to it, and the whole screen redrawn when it ends.
#pragma once

#include <string>

namespace merlanto {

// Runs the command interpreter until the user leaves it (EXIT), then redraws the frame, the
// plain backdrop and the backdrop, with the date of that moment in the header.
void runCommandShell();

// The interpreter to run: the program "COMSPEC" names, else the user's $SHELL, else /bin/sh.
// An empty setting counts as none.
std::string commandInterpreter();

}  // namespace merlanto
