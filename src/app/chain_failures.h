// How the chain's subcommands end when the chain refuses what was asked or the database fails:
// one line, "merlanto: " and what happened, on standard error, and status 1.
#pragma once

#include <functional>

#include "app/command_output.h"

namespace merlanto {

// Runs `run` and gives its status; a ChainRefusal or a DatabaseFailure it throws is told on
// `out` and gives 1.
int tellingChainFailures(CommandOutput& out, const std::function<int()>& run);

}  // namespace merlanto
