// The whole program behind main(): the options and subcommands, or the full screen on the
// terminal, and every way the program ends turned into what the shop keeper sees afterwards
// and the exit status.
#pragma once

namespace merlanto {

int merlantoMain(int argc, char** argv);

}  // namespace merlanto
