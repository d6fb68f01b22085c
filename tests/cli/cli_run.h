// Runs the built merlanto binary with arguments in a folder, as a shop keeper's shell would,
// and gives back its exit status and everything it printed.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace merlanto::test {

struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Without a terminal: standard input is /dev/null. `environment` holds NAME=value settings added
// to the program's environment.
CliRun runMerlanto(const std::filesystem::path& folder, const std::vector<std::string>& arguments,
                   const std::vector<std::string>& environment = {});

// As runMerlanto, run through setpriv with these options (another user, as a second clerk of the
// shop runs it) and this umask.
CliRun runMerlantoAs(const std::vector<std::string>& setprivOptions, mode_t umask,
                     const std::filesystem::path& folder,
                     const std::vector<std::string>& arguments);

// A bash script run in the folder, for what a shell does around the program: pipes, FIFOs,
// limits, another user. $MERLANTO is the built program. Standard input is /dev/null.
CliRun runScript(const std::filesystem::path& folder, const std::string& script);

// Whether the machine has generated the locale (es_ES.UTF-8, which "locale -a" writes as
// es_ES.utf8); the scripts generate the ones the tests speak.
bool localeGenerated(const std::string& name);

// Every file of the folder (names only, sorted), to see that nothing was created.
std::vector<std::string> filesIn(const std::filesystem::path& folder);

}  // namespace merlanto::test
