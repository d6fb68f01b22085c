// Runs the built program in a real terminal emulator (tmux, 80x25) in its own folder, sends it
// keys and mouse reports, and reads the screen back, waiting for expected text instead of
// sleeping. At the end of the test the program is ended by its pid, and a test whose program
// would not end fails.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace merlanto::test {

struct SessionOptions {
    std::string term = "xterm-256color";
    std::string lang = "C.UTF-8";
    int columns = 80;
    int rows = 25;
    std::vector<std::string> environment;  // extra NAME=value settings
    // Run the program as an ordinary user (nobody) when the tests run as root, so that file
    // permissions bind it as they bind a shop keeper.
    bool asOrdinaryUser = false;
    // setpriv's options to run the program as that user (a clerk of a shared shop), such as
    // "--reuid=52001 --regid=52001 --groups=52000".
    std::string user;
    // Shell commands run before the program starts, such as "umask 077" or "ulimit -f 4".
    std::string shellSetup;
    // Another program than the shop's, for probes of the terminal layer.
    std::string program;
    // The program's arguments.
    std::vector<std::string> arguments;
};

// How a menu item is chosen: by its keys or by presses on the menu's title and on the item.
enum class By { keyboard, mouse };

class TmuxSession {
  public:
    // Starts the program in `folder` (the current folder when empty).
    explicit TmuxSession(const std::filesystem::path& folder, const SessionOptions& options = {});
    ~TmuxSession();
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    // Keys by tmux name ("Up", "Enter", "M-n", "Escape") or literal text.
    void keys(const std::string& tmuxKeys);
    void text(const std::string& literal);
    // Typed text and Enter: one answer to a question.
    void line(const std::string& literal);
    void hex(const std::vector<int>& bytes);
    // Pastes the text as a terminal emulator does (tmux's paste-buffer): line feeds sent as
    // carriage returns, the whole marked as a paste when the program in the pane asked for that.
    void paste(const std::string& text);
    // A left-button press and release at a screen cell counted from 1, in the SGR encoding.
    void click(int column, int row);
    void press(int column, int row);
    void release(int column, int row);
    // Opens a menu and chooses an item of it by its text: choose("Cambios", " Alquilar pelicula").
    // "" names a menu's position without text. False, and the test failed, when the menu did
    // not open.
    bool choose(std::string_view menu, std::string_view item, By by = By::keyboard);

    // The screen as text, rows joined by newlines; with colours as escape sequences if asked.
    std::string screen(bool colours = false);
    std::string row(int row);
    // Waits until the screen holds `text`; fails the test and returns false after the timeout.
    bool waitFor(const std::string& text,
                 std::chrono::milliseconds timeout = std::chrono::seconds(10));
    bool waitForRow(int row, const std::string& text,
                    std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Waits for the first screen, then a little longer: the start-up's pause and mouse reset
    // discard a click that comes before the menu bar is polled, as they do after every command.
    bool waitForMenuBar();
    // Waits until a command has returned and the close step has shaded the work area again.
    bool waitForMenusClosed();
    // Waits until the program has acted on everything it has read and sleeps waiting for more,
    // and the terminal has shown what it wrote: for a check that something did not happen.
    bool waitUntilIdle();
    // The bytes the program has read so far; with waitForBytesRead, whether input sent since
    // has reached it.
    std::uint64_t bytesRead();
    bool waitForBytesRead(std::uint64_t bytes);
    // Waits for the program to end and returns its exit status.
    std::optional<int> waitForExit(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // The terminal goes away with the program in it, as when a remote connection drops: the
    // terminal emulator ends. True when the program then ended by itself; one still running
    // after a few seconds is killed.
    bool hangUp();
    // A tmux format value of the pane, e.g. "#{alternate_on}".
    std::string paneFormat(const std::string& format);
    // The program's process (0 if it never started), known from its start on.
    int programPid();
    void resize(int columns, int rows);

  private:
    std::string tmux(std::vector<std::string> arguments);
    // The exit status the shell around the program wrote, once it has ended.
    std::optional<int> exitStatus() const;
    void endProgram();

    std::string socket_;
    std::filesystem::path statusFile_;
    std::filesystem::path pidFile_;
    std::filesystem::path configFile_;
    bool hungUp_ = false;
};

// Runs a shell command and returns its standard output.
std::string runCommand(const std::string& command);
std::string shellQuote(const std::string& text);
// A bash script, folder/run.sh, that runs `body`, in which $PROGRAM names the program under test.
std::filesystem::path programScript(const std::filesystem::path& folder, const std::string& body);

}  // namespace merlanto::test
