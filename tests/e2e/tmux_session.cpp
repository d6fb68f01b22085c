#include "e2e/tmux_session.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "e2e/process_watch.h"
#include "store/file_descriptor.h"
#include "support/screen_text.h"
#include "support/shop_menus.h"
#include "support/test_folder.h"

#ifndef MERLANTO_BINARY
#error "MERLANTO_BINARY must name the program under test"
#endif

namespace merlanto::test {

namespace {

std::atomic<int> sessionCounter{0};

using namespace std::chrono_literals;

// The actions a spawned program starts with, released on every way out.
class SpawnActions {
  public:
    SpawnActions() { posix_spawn_file_actions_init(&actions_); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    posix_spawn_file_actions_t* get() { return &actions_; }

  private:
    posix_spawn_file_actions_t actions_{};
};

// Runs a program found on the PATH, with no shell between (a test sends tmux hundreds of
// commands), and returns its standard output; its errors go nowhere.
std::string outputOf(const std::vector<std::string>& arguments) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    FileDescriptor reading(ends[0]);
    FileDescriptor writing(ends[1]);
    SpawnActions actions;
    posix_spawn_file_actions_adddup2(actions.get(), writing.get(), STDOUT_FILENO);
    posix_spawn_file_actions_addopen(actions.get(), STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, argv[0], actions.get(), nullptr, argv.data(), environ) != 0) {
        throw std::runtime_error("cannot run " + arguments[0]);
    }
    writing.close();
    std::string output;
    std::array<char, 4096> buffer{};
    for (;;) {
        const ssize_t count = ::read(reading.get(), buffer.data(), buffer.size());
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        output.append(buffer.data(), static_cast<std::size_t>(count));
    }
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    return output;
}

std::string sgrReport(int button, int column, int row, char final) {
    return "\033[<" + std::to_string(button) + ";" + std::to_string(column) + ";" +
           std::to_string(row) + final;
}

}  // namespace

std::string runCommand(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) throw std::runtime_error("popen failed: " + command);
    std::array<char, 4096> buffer{};
    std::size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        output.append(buffer.data(), n);
    pclose(pipe);
    return output;
}

std::string shellQuote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

std::filesystem::path programScript(const std::filesystem::path& folder, const std::string& body) {
    std::filesystem::path path = folder / "run.sh";
    writeExecutable(path, "#!/bin/bash\nPROGRAM=" + shellQuote(MERLANTO_BINARY) + "\n" + body);
    return path;
}

TmuxSession::TmuxSession(const std::filesystem::path& folder, const SessionOptions& options) {
    const auto where = folder.empty() ? std::filesystem::current_path() : folder;
    socket_ = "merlanto-e2e-" + std::to_string(getpid()) + "-" + std::to_string(sessionCounter++);
    statusFile_ = where / ("." + socket_ + ".status");
    pidFile_ = where / ("." + socket_ + ".pid");
    configFile_ = where / ("." + socket_ + ".conf");
    {
        std::ofstream config(configFile_);
        config << "set -g status off\nset -g escape-time 0\n";
    }
    std::string environment =
        "TERM=" + options.term + " LANG=" + options.lang + " LC_ALL=" + options.lang;
    for (const auto& setting : options.environment)
        environment += " " + shellQuote(setting);
    std::string user = options.asOrdinaryUser && geteuid() == 0
                           ? "setpriv --reuid=65534 --regid=65534 --clear-groups "
                           : "";
    if (!options.user.empty()) user = "setpriv " + options.user + " ";
    const std::string setup = options.shellSetup.empty() ? "" : options.shellSetup + "; ";
    std::string arguments;
    for (const auto& argument : options.arguments)
        arguments += " " + shellQuote(argument);
    // A shell of its own writes down its pid and becomes the program: the test knows the
    // program's process from its first instant, before it could end or be replaced.
    const std::string recordPid =
        "sh -c " + shellQuote("echo $$ > " + shellQuote(pidFile_.string()) + " && exec \"$@\"") +
        " program ";
    const std::string program =
        setup + "cd " + shellQuote(where.string()) + " && " + recordPid + "env " + environment +
        " " + user + shellQuote(options.program.empty() ? MERLANTO_BINARY : options.program) +
        arguments + "; echo $? > " + shellQuote(statusFile_.string()) + "; exec sleep 3600";
    tmux({"-f", configFile_.string(), "new-session", "-d", "-x", std::to_string(options.columns),
          "-y", std::to_string(options.rows), "sh -c " + shellQuote(program)});
}

TmuxSession::~TmuxSession() {
    // A destructor may not throw: a tmux that cannot be run is reported as the test's failure.
    try {
        if (!hungUp_) {
            endProgram();
            tmux({"kill-server"});
        }
    } catch (const std::exception& error) {
        ADD_FAILURE() << "cannot end the tmux session: " << error.what();
    }
    std::error_code ignored;  // leftovers in a test folder are removed with the folder
    std::filesystem::remove(statusFile_, ignored);
    std::filesystem::remove(pidFile_, ignored);
    std::filesystem::remove(configFile_, ignored);
}

// Ended by its pid while its terminal and the shell around it are still there. Left to the end
// of the terminal, the program could outlive the test; and one built with the leak checker can
// spin for ever, as the hang-up's SIGCONT cancels the stop the checker waits for.
void TmuxSession::endProgram() {
    if (exitStatus()) return;
    const int pid = programPid();
    if (pid <= 0) {
        ADD_FAILURE() << "the program never started";
        return;
    }
    const ProcessHandle program(pid);
    if (exitStatus()) return;  // it ended meanwhile, and the number may be another's by now
    if (!program.end(SIGTERM, 10s)) {
        ADD_FAILURE() << "the program did not end on SIGTERM at the end of the test: killed";
        return;
    }
    std::optional<int> status;
    eventually([&] { return (status = exitStatus()).has_value(); }, 5s);
    if (status != 128 + SIGTERM) {
        ADD_FAILURE() << "the program ended on SIGTERM with status "
                      << (status ? std::to_string(*status) : "unknown");
    }
}

bool TmuxSession::hangUp() {
    const bool endedBefore = exitStatus().has_value();
    const ProcessHandle program(endedBefore ? 0 : programPid());
    tmux({"kill-server"});
    hungUp_ = true;
    if (endedBefore) return true;
    if (!program.valid()) {
        ADD_FAILURE() << "the program's process is not known";
        return false;
    }
    if (program.waitForEnd(10s)) return true;
    program.end(SIGKILL, 0ms);
    return false;
}

std::string TmuxSession::tmux(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"tmux", "-L", socket_});
    return outputOf(arguments);
}

void TmuxSession::keys(const std::string& tmuxKeys) {
    std::vector<std::string> arguments = {"send-keys"};
    std::istringstream names(tmuxKeys);
    for (std::string name; names >> name;)
        arguments.push_back(name);
    tmux(arguments);
}

void TmuxSession::text(const std::string& literal) {
    // "--" so that a text such as "-7" is not taken for an option of send-keys.
    tmux({"send-keys", "-l", "--", literal});
}

void TmuxSession::line(const std::string& literal) {
    text(literal);
    keys("Enter");
}

void TmuxSession::hex(const std::vector<int>& bytes) {
    std::vector<std::string> arguments = {"send-keys", "-H"};
    for (int b : bytes) {
        std::ostringstream out;
        out << std::hex << b;
        arguments.push_back(out.str());
    }
    tmux(arguments);
}

void TmuxSession::paste(const std::string& text) {
    const std::filesystem::path file = statusFile_.parent_path() / ("." + socket_ + ".paste");
    std::ofstream(file, std::ios::binary) << text;
    tmux({"load-buffer", file.string()});
    tmux({"paste-buffer", "-p", "-d"});
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
}

void TmuxSession::press(int column, int row) {
    std::vector<int> bytes;
    for (char c : sgrReport(0, column, row, 'M'))
        bytes.push_back(static_cast<unsigned char>(c));
    hex(bytes);
}

void TmuxSession::release(int column, int row) {
    std::vector<int> bytes;
    for (char c : sgrReport(0, column, row, 'm'))
        bytes.push_back(static_cast<unsigned char>(c));
    hex(bytes);
}

void TmuxSession::click(int column, int row) {
    // Press and release in one write, as a quick click arrives: a terminal stops reporting once
    // the program turns the mouse off (for the shell, say), but tmux would still pass a release
    // sent on its own afterwards.
    std::vector<int> bytes;
    for (char c : sgrReport(0, column, row, 'M') + sgrReport(0, column, row, 'm')) {
        bytes.push_back(static_cast<unsigned char>(c));
    }
    hex(bytes);
}

bool TmuxSession::choose(std::string_view menu, std::string_view item, By by) {
    const MenuChoice choice = menuChoice(menu, item);
    // The menu is open once an item of it shows; a position without text shows none.
    const auto& items = choice.shown().items;
    const std::string_view shownItem = item.empty() ? items[0] : item;
    if (by == By::keyboard) {
        keys(std::string("M-") + choice.shown().altLetter);
        if (!waitFor(std::string(shownItem))) return false;
        const int steps = choice.steps();
        for (int i = 0; i < steps; ++i)
            keys("Down");
        for (int i = 0; i > steps; --i)
            keys("Up");
        keys("Enter");
    } else {
        click(choice.shown().titleColumn(), 2);
        if (!waitFor(std::string(shownItem))) return false;
        click(choice.shown().itemPressColumn(), itemRowOnScreen(choice.position));
    }
    return true;
}

std::string TmuxSession::screen(bool colours) {
    return colours ? tmux({"capture-pane", "-p", "-e"}) : tmux({"capture-pane", "-p"});
}

std::string TmuxSession::row(int row) {
    std::istringstream lines(screen());
    std::string line;
    for (int i = 1; std::getline(lines, line); ++i) {
        if (i == row) return line;
    }
    return "";
}

bool TmuxSession::waitFor(const std::string& text, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::string last;
    while (std::chrono::steady_clock::now() < deadline) {
        last = screen();
        if (last.find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ADD_FAILURE() << "screen never showed \"" << text << "\"; last screen:\n" << last;
    return false;
}

bool TmuxSession::waitForRow(int rowNumber, const std::string& text,
                             std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::string last;
    while (std::chrono::steady_clock::now() < deadline) {
        last = row(rowNumber);
        if (last.find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ADD_FAILURE() << "row " << rowNumber << " never showed \"" << text << "\"; it shows:\n"
                  << last << "\nscreen:\n"
                  << screen();
    return false;
}

bool TmuxSession::waitForMenuBar() {
    if (!waitFor("* MERLANTO  v1.0 *")) return false;
    // The first screen shows before the start-up's pause and mouse reset, which discard a click
    // that comes before the menu bar is polled. Once the program sleeps waiting for input, it
    // is polling the menu bar.
    const int pid = programPid();
    if (eventually([&] { return sleepsUntilInputWithChildren(pid); }, 10s)) return true;
    ADD_FAILURE() << "the program never came to wait for input at the menu bar; screen:\n"
                  << screen();
    return false;
}

bool TmuxSession::waitForMenusClosed() {
    return waitForRow(5, shadedRow()) && waitForRow(20, shadedRow());
}

bool TmuxSession::waitUntilIdle() {
    const int pid = programPid();
    if (!eventually([&] { return sleepsUntilInputWithChildren(pid); }, 10s)) {
        ADD_FAILURE() << "the program never came to wait for input; screen:\n" << screen();
        return false;
    }
    // Everything the program wrote is on the terminal's input by now; a command of its own gives
    // tmux a turn to take it in before the next look at the screen.
    paneFormat("#{pane_pid}");
    return true;
}

std::uint64_t TmuxSession::bytesRead() {
    return merlanto::test::bytesRead(programPid()).value_or(0);
}

bool TmuxSession::waitForBytesRead(std::uint64_t bytes) {
    const int pid = programPid();
    if (eventually([&] { return merlanto::test::bytesRead(pid).value_or(0) >= bytes; }, 10s)) {
        return true;
    }
    ADD_FAILURE() << "the program never read the input sent to it";
    return false;
}

std::optional<int> TmuxSession::exitStatus() const {
    std::ifstream status(statusFile_);
    int value = 0;
    if (status >> value) return value;
    return std::nullopt;
}

std::optional<int> TmuxSession::waitForExit(std::chrono::milliseconds timeout) {
    std::optional<int> status;
    if (eventually([&] { return (status = exitStatus()).has_value(); }, timeout)) return status;
    ADD_FAILURE() << "the program did not end; screen:\n" << screen();
    return std::nullopt;
}

std::string TmuxSession::paneFormat(const std::string& format) {
    std::string value = tmux({"display-message", "-p", format});
    while (!value.empty() && value.back() == '\n')
        value.pop_back();
    return value;
}

int TmuxSession::programPid() {
    int pid = 0;
    eventually(
        [&] {
            std::ifstream file(pidFile_);
            return static_cast<bool>(file >> pid);
        },
        10s);
    return pid;
}

void TmuxSession::resize(int columns, int rows) {
    tmux({"resize-window", "-x", std::to_string(columns), "-y", std::to_string(rows)});
}

}  // namespace merlanto::test
