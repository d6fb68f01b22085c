// The program's options and subcommands. With none the full screen starts; --help, --version
// and the subcommands run here and never touch the terminal.
#pragma once

#include <optional>

namespace merlanto {

// The exit status of what the command line asked for, or nothing when the full screen is to
// start. A bad option or argument prints its error and a hint on standard error: status 2.
std::optional<int> runCommandLine(int argc, char** argv);

}  // namespace merlanto
