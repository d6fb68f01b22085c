// `merlanto serve` run as a shop keeper runs it: the built program in a shop folder, in its own
// process, its standard error kept in a file the test reads while it runs. Ended by pid when
// the object goes away, if the test did not end it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace merlanto::test {

class ServeProcess {
  public:
    ServeProcess(const std::filesystem::path& folder, const std::vector<std::string>& arguments);
    ~ServeProcess();
    ServeProcess(const ServeProcess&) = delete;
    ServeProcess& operator=(const ServeProcess&) = delete;

    // What the program wrote to standard error so far.
    std::string errors() const;
    // Waits for the "listening on http://HOST:PORT/" line and gives the port; nothing when the
    // program ended or did not say it within the timeout.
    std::optional<int> waitForPort(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    bool waitForError(const std::string& text,
                      std::chrono::milliseconds timeout = std::chrono::seconds(5));
    void signal(int number);
    // The exit status (128 + the signal when a signal ended it); nothing after the timeout.
    std::optional<int> waitForExit(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    pid_t pid() const { return pid_; }

  private:
    std::filesystem::path errorFile_;
    pid_t pid_ = -1;
    std::optional<int> status_;
};

}  // namespace merlanto::test
