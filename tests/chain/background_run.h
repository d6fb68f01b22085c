// The built program run in the background in a folder, as a service runs it (publish --watch,
// serve): its standard error kept in a file the test reads while it runs, ended by its pid when
// the test is over if the test did not end it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace merlanto::test {

class BackgroundRun {
  public:
    BackgroundRun(const std::filesystem::path& folder, const std::vector<std::string>& arguments,
                  const std::vector<std::string>& environment = {});
    ~BackgroundRun();
    BackgroundRun(const BackgroundRun&) = delete;
    BackgroundRun& operator=(const BackgroundRun&) = delete;

    // What it wrote to standard error so far.
    std::string errors() const;
    bool waitForErrors(const std::string& text,
                       std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    void signal(int number) const;
    // The exit status (128 + the signal when a signal ended it); nothing after the timeout.
    std::optional<int> waitForExit(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // SIGKILL; true when that found it still running.
    bool kill();
    pid_t pid() const { return pid_; }

  private:
    std::filesystem::path errorFile_;
    pid_t pid_ = -1;
    std::optional<int> status_;
};

}  // namespace merlanto::test
