// What the shell's completion offers on a command line being typed, from the entries of the
// subcommands and the program's own options, so that it always offers what the parser takes.
// The bash completion (scripts/bash-completion/merlanto) asks the program itself:
//   merlanto __complete WORD...
// with the words typed after the program's name, the last one being the word completed. The
// answer is a line "folders", "files" or "words" (the paths the shell is to offer, if any), then
// the words to offer, one a line, for the shell to match against what was typed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/command_options.h"

namespace merlanto {

// The hidden first argument that asks for a completion.
inline constexpr std::string_view completionRequest = "__complete";

struct CompletedCommand {
    std::string_view name;
    const CommandOptions* options;
};

std::vector<std::string> completionOf(const std::vector<std::string>& words,
                                      const CommandOptions& program,
                                      const std::vector<CompletedCommand>& commands);

}  // namespace merlanto
