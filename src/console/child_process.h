// A child program on the program's terminal: started straight from its path (never through a
// command line built from text) with the program's own environment, and waited for while the
// break and quit keys are left to it. A child that stops itself is continued with the terminal,
// so the program never waits for ever on a child that cannot go on.
#pragma once

#include <string>
#include <vector>

#include "console/terminal.h"

namespace merlanto {

// Starts the first of `programs` that can be started, with no argument but its name, waits
// until it ends, and makes the program's own process group the terminal's foreground again: an
// interpreter with job control makes itself the foreground, and one that ended without handing
// it back (killed, say) would leave the program unable to read a key. `terminal` is the
// terminal's descriptor, or -1 when the program has none (a stopped child is then only
// continued). The terminal counts as lost when it hung up meanwhile: its hang-up then reached
// only the child's process group, not the program.
ChildOutcome runFirstChild(const std::vector<std::string>& programs, int terminal);

}  // namespace merlanto
