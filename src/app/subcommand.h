// A subcommand of the command line as its own file defines it: its name, what it does, its
// examples, its options and arguments, and the run that checks their values and does the work.
// The list of subcommands is the one in src/app/CMakeLists.txt: a subcommand NAME is the file
// NAME_command.cpp, which defines `const Subcommand NAMESubcommand`, and one word in that list.
// The main --help, the parser and the shell's completion are made from the entries.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "app/command_options.h"
#include "app/command_output.h"

namespace merlanto {

// Runs a subcommand in the shop's folder once its options are parsed: checks their values first
// (throwing UsageError), then does the work and gives the exit status.
using SubcommandRun = std::function<int(CommandOutput&)>;

struct Subcommand {
    std::string_view name;
    std::string_view summary;
    // Its line among the examples of the main --help.
    std::string_view mainExample;
    // The end of its own --help: examples, one a line.
    std::string_view examples;
    // Adds the subcommand's options and arguments and gives back what runs it; the run reads
    // their values through what the options gave back.
    SubcommandRun (*define)(CommandOptions& options);
};

// Every subcommand, in the order the main --help lists them.
std::span<const Subcommand* const> subcommands();

}  // namespace merlanto
