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

// Every file of the folder (names only, sorted), to see that nothing was created.
std::vector<std::string> filesIn(const std::filesystem::path& folder);

}  // namespace merlanto::test
