// The subcommands in one table: each one's name, what it does, its examples, and how it takes
// its options. The command line (command_line.cpp) builds the parser from this table, so a new
// subcommand is one more row here and nothing else.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_output.h"

namespace CLI {
class App;
}  // namespace CLI

namespace merlanto {

// An argument a subcommand cannot take, in plain words ("--movie \"0x10\" is not a whole
// number"): printed with the hint of the subcommand's --help, status 2.
struct UsageError {
    std::string message;
};

// Runs a subcommand in the shop's folder once its options are parsed: checks their values first
// (throwing UsageError), then does the work and gives the exit status.
using SubcommandRun = std::function<int(CommandOutput&)>;

struct SubcommandDefinition {
    std::string_view name;
    std::string_view summary;
    // The end of its --help: examples, one a line.
    std::string_view examples;
    // Adds the subcommand's options and arguments to `command` (which takes unknown ones without
    // complaint: the command line tells them) and gives back what runs it.
    std::function<SubcommandRun(CLI::App& command)> define;
};

const std::vector<SubcommandDefinition>& subcommandDefinitions();

// Option values as the subcommands take them. Each names the option in its complaint.
//   the one value of an option given at most once (and not as ""), or empty when not given;
std::string onlyValue(const std::vector<std::string>& values, std::string_view option);
//   a whole number in decimal within min..max ("070" is 70; "0x10" and "+5" are refused);
int decimalValue(std::string_view value, std::string_view option, long long min, long long max);
//   a date as YYYY-MM-DD, checked to be a day of the calendar.
std::string dateValue(std::string_view value, std::string_view option);

}  // namespace merlanto
