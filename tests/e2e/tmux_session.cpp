#include "e2e/tmux_session.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "support/screen_text.h"
#include "support/shop_menus.h"

#ifndef MERLANTO_BINARY
#error "MERLANTO_BINARY must name the program under test"
#endif

namespace merlanto::test {

namespace {

std::atomic<int> sessionCounter{0};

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

TmuxSession::TmuxSession(const std::filesystem::path& folder, const SessionOptions& options) {
    const auto where = folder.empty() ? std::filesystem::current_path() : folder;
    socket_ = "merlanto-e2e-" + std::to_string(getpid()) + "-" + std::to_string(sessionCounter++);
    statusFile_ = where / ("." + socket_ + ".status");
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
    const std::string program =
        setup + "cd " + shellQuote(where.string()) + " && env " + environment + " " + user +
        shellQuote(options.program.empty() ? MERLANTO_BINARY : options.program) + "; echo $? > " +
        shellQuote(statusFile_.string()) + "; exec sleep 3600";
    tmux("-f " + shellQuote(configFile_.string()) + " new-session -d -x " +
         std::to_string(options.columns) + " -y " + std::to_string(options.rows) + " " +
         shellQuote("sh -c " + shellQuote(program)));
}

TmuxSession::~TmuxSession() {
    // A destructor may not throw: a tmux that cannot be run is reported as the test's failure.
    try {
        tmux("kill-server");
    } catch (const std::exception& error) {
        ADD_FAILURE() << "cannot end the tmux session: " << error.what();
    }
    std::error_code ignored;  // leftovers in a test folder are removed with the folder
    std::filesystem::remove(statusFile_, ignored);
    std::filesystem::remove(configFile_, ignored);
}

std::string TmuxSession::tmux(const std::string& arguments) {
    return runCommand("tmux -L " + socket_ + " " + arguments + " 2>/dev/null");
}

void TmuxSession::keys(const std::string& tmuxKeys) {
    tmux("send-keys " + tmuxKeys);
}

void TmuxSession::text(const std::string& literal) {
    // "--" so that a text such as "-7" is not taken for an option of send-keys.
    tmux("send-keys -l -- " + shellQuote(literal));
}

void TmuxSession::line(const std::string& literal) {
    text(literal);
    keys("Enter");
}

void TmuxSession::hex(const std::vector<int>& bytes) {
    std::ostringstream out;
    out << "send-keys -H";
    for (int b : bytes)
        out << " " << std::hex << b;
    tmux(out.str());
}

void TmuxSession::paste(const std::string& text) {
    const std::filesystem::path file = statusFile_.parent_path() / ("." + socket_ + ".paste");
    std::ofstream(file, std::ios::binary) << text;
    tmux("load-buffer " + shellQuote(file.string()));
    tmux("paste-buffer -p -d");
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
    return tmux(std::string("capture-pane -p") + (colours ? " -e" : ""));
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
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    return true;
}

bool TmuxSession::waitForMenusClosed() {
    return waitForRow(5, shadedRow()) && waitForRow(20, shadedRow());
}

std::optional<int> TmuxSession::waitForExit(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream status(statusFile_);
        int value = 0;
        if (status >> value) return value;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ADD_FAILURE() << "the program did not end; screen:\n" << screen();
    return std::nullopt;
}

std::string TmuxSession::paneFormat(const std::string& format) {
    std::string value = tmux("display-message -p " + shellQuote(format));
    while (!value.empty() && value.back() == '\n')
        value.pop_back();
    return value;
}

int TmuxSession::programPid() {
    const std::string shellPid = paneFormat("#{pane_pid}");
    const std::string child = runCommand("pgrep -P " + shellPid + " | head -n1");
    return child.empty() ? 0 : std::stoi(child);
}

void TmuxSession::resize(int columns, int rows) {
    tmux("resize-window -x " + std::to_string(columns) + " -y " + std::to_string(rows));
}

}  // namespace merlanto::test
