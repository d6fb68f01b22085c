// Runs the built program on a pseudo-terminal of its own (80x25) and records every byte it sends
// there, for what tmux cannot show: the modes the program leaves the terminal in, answers to its
// questions to the terminal, and a terminal that goes away without a hang-up signal.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace merlanto::test {

struct PtyOptions {
    std::string term = "xterm-256color";
    std::vector<std::string> environment;  // extra NAME=value settings
    // Whether the terminal is the program's controlling terminal; without, closing it sends no
    // hang-up signal.
    bool controllingTerminal = true;
    // Sent back when the program asks the terminal how "meta sends escape" stands; none if empty.
    std::string metaModeAnswer;
    // Another program than the shop's (a script that starts it, say).
    std::string program;
};

class PtySession {
  public:
    PtySession(const std::filesystem::path& folder, PtyOptions options = {});
    ~PtySession();
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    void send(std::string_view bytes);
    // Reads what the program writes for this long.
    void readFor(std::chrono::milliseconds duration);
    // Reads what the program writes until it sleeps waiting for input with all of it written;
    // false if it never did within the timeout.
    bool readUntilIdle(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Reads what the program writes until it has read `bytes` bytes in all (see bytesRead).
    bool readUntilBytesRead(std::uint64_t bytes,
                            std::chrono::milliseconds timeout = std::chrono::seconds(10));
    std::uint64_t bytesRead() const;
    // Reads until the output holds `text`; false after the timeout.
    bool waitForOutput(std::string_view text,
                       std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Opens a menu with its Alt key and chooses an item of it by its text, with the arrows and
    // Enter, as the tmux session's choose does. False when the menu did not open.
    bool choose(std::string_view menu, std::string_view item);
    // The exit status, 128 + the signal for a program a signal ended (as a shell reports it);
    // nothing when it is still running after the timeout.
    std::optional<int> waitForExit(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // The terminal goes away: its master side is closed.
    void closeTerminal();
    // The window takes a new size, as a terminal emulator's does (a changed size signals the
    // program).
    void resize(int columns, int rows);
    pid_t pid() const { return child_; }
    const std::string& output() const { return output_; }

  private:
    void readOnce(std::chrono::milliseconds timeout);
    // As waitForOutput, for output from byte `from` on.
    bool waitForOutputFrom(std::size_t from, std::string_view text,
                           std::chrono::milliseconds timeout);

    PtyOptions options_;
    int master_ = -1;
    pid_t child_ = -1;
    bool ended_ = false;
    bool answered_ = false;
    std::string output_;
};

}  // namespace merlanto::test
