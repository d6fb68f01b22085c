/*
 * Forks a program onto the slave side of a new pseudo-terminal and keeps the master side, through
 * which it types and records. The waits here all loop over readOnce against a steady-clock
 * deadline, so the program's writes keep being drained into output_ while a condition is awaited;
 * undrained, a full terminal would block it. waitForExit reaps the child and sets ended_, which
 * tells the destructor there is nothing left to end.
 */
#include "e2e/pty_session.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>

#include "e2e/process_watch.h"
#include "support/shop_menus.h"

#ifndef MERLANTO_BINARY
#error "MERLANTO_BINARY must name the program under test"
#endif

namespace merlanto::test {

namespace {

// Matched byte for byte in the output, so the same question spelled another way gets no answer.
constexpr std::string_view kMetaModeQuestion = "\033[?1036$p";

}  // namespace

PtySession::PtySession(const std::filesystem::path& folder, PtyOptions options)
    : options_(std::move(options)) {
    // The size is set when the pair is opened, so the program finds it at its first query.
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    int slave = -1;
    if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0)
        throw std::runtime_error("openpty failed");
    child_ = fork();
    if (child_ < 0) throw std::runtime_error("fork failed");
    if (child_ == 0) {
        // TIOCSCTTY works only for a session leader that has no controlling terminal yet, so the
        // new session comes first.
        setsid();
        if (options_.controllingTerminal) ioctl(slave, TIOCSCTTY, 0);
        dup2(slave, STDIN_FILENO);
        dup2(slave, STDOUT_FILENO);
        dup2(slave, STDERR_FILENO);
        close(slave);
        // A master left open in the child would keep the terminal alive after closeTerminal.
        close(master_);
        if (chdir(folder.c_str()) != 0) _exit(126);
        setenv("TERM", options_.term.c_str(), 1);
        setenv("LANG", "C.UTF-8", 1);
        setenv("LC_ALL", "C.UTF-8", 1);
        // These come after the defaults, so an entry for TERM or LANG wins. putenv keeps the
        // pointer it is given; the strings live in options_, which lasts until the exec.
        for (const std::string& setting : options_.environment)
            putenv(const_cast<char*>(setting.c_str()));
        const char* program = options_.program.empty() ? MERLANTO_BINARY : options_.program.c_str();
        execl(program, program, static_cast<char*>(nullptr));
        // Reached only when the exec fails; waitForExit then reports 127, or 126 for a folder that
        // could not be entered.
        _exit(127);
    }
    close(slave);
}

// A program still running at the end of the test is ended by its pid, the terminal still
// there and read so that its last writes do not block it; one that will not end fails the test.
PtySession::~PtySession() {
    // Once reaped, the pid may belong to another process, so nothing is signalled after ended_ is
    // set.
    if (!ended_ && child_ > 0) {
        kill(child_, SIGTERM);
        const std::optional<int> status = waitForExit(std::chrono::seconds(10));
        if (!status) {
            ADD_FAILURE() << "the program did not end on SIGTERM at the end of the test: killed";
            kill(child_, SIGKILL);
            waitpid(child_, nullptr, 0);
        } else if (*status != 128 + SIGTERM) {
            ADD_FAILURE() << "the program ended on SIGTERM with status " << *status;
        }
    }
    if (master_ >= 0) close(master_);
}

void PtySession::send(std::string_view bytes) {
    // A write may take only part of the bytes. An error, as after closeTerminal, drops the rest
    // silently.
    while (!bytes.empty()) {
        const ssize_t written = write(master_, bytes.data(), bytes.size());
        if (written <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void PtySession::readOnce(std::chrono::milliseconds timeout) {
    // Without the sleep, the waiting loops would spin once the terminal is closed.
    if (master_ < 0) {
        std::this_thread::sleep_for(timeout);
        return;
    }
    pollfd fd{master_, POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>(timeout.count())) <= 0) return;
    char buffer[65536];
    const ssize_t count = read(master_, buffer, sizeof buffer);
    if (count <= 0) return;
    output_.append(buffer, static_cast<std::size_t>(count));
    // The whole output is searched, since the question may arrive split over two reads. Only its
    // first appearance is answered.
    if (!answered_ && !options_.metaModeAnswer.empty() &&
        output_.find(kMetaModeQuestion) != std::string::npos) {
        answered_ = true;
        send(options_.metaModeAnswer);
    }
}

void PtySession::readFor(std::chrono::milliseconds duration) {
    const auto until = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < until)
        readOnce(std::chrono::milliseconds(10));
}

bool PtySession::readUntilIdle(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!sleepsUntilInput(child_)) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        readOnce(std::chrono::milliseconds(5));
    }
    // What it wrote before it went to sleep is all there is to read now.
    for (std::size_t before = output_.size() + 1; before != output_.size();) {
        before = output_.size();
        readOnce(std::chrono::milliseconds(0));
    }
    return true;
}

bool PtySession::readUntilBytesRead(std::uint64_t bytes, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (bytesRead() < bytes) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        readOnce(std::chrono::milliseconds(5));
    }
    return true;
}

std::uint64_t PtySession::bytesRead() const {
    // A program that has ended counts as 0, so readUntilBytesRead runs to its timeout for any
    // higher target.
    return merlanto::test::bytesRead(child_).value_or(0);
}

bool PtySession::waitForOutput(std::string_view text, std::chrono::milliseconds timeout) {
    // Searches from the first byte recorded, so text written before the call counts too.
    return waitForOutputFrom(0, text, timeout);
}

bool PtySession::waitForOutputFrom(std::size_t from, std::string_view text,
                                   std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (output_.find(text, from) == std::string::npos) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        readOnce(std::chrono::milliseconds(20));
    }
    return true;
}

bool PtySession::choose(std::string_view menu, std::string_view item) {
    const MenuChoice choice = menuChoice(menu, item);
    // The menu is open once an item of it is written. The item's leading blank may reach the
    // terminal as a cursor move, so only its letters are looked for.
    std::string_view shownItem = item.empty() ? choice.shown().items[0] : item;
    // For an item of blanks only, the search gives npos; min limits the cut to the item's length.
    shownItem.remove_prefix(std::min(shownItem.find_first_not_of(' '), shownItem.size()));
    // Taken before the key is sent, so an earlier drawing of the same menu does not count as this
    // one.
    const std::size_t before = output_.size();
    send(std::string("\033") + choice.shown().altLetter);
    if (!waitForOutputFrom(before, shownItem, std::chrono::seconds(10))) return false;
    const int steps = choice.steps();
    // The sign gives the direction: 3 sends three Downs, -2 sends two Ups, 0 sends no arrow.
    for (int i = 0; i != steps; i += steps > 0 ? 1 : -1) {
        send(steps > 0 ? "\033[B" : "\033[A");
        // Each arrow apart from the next, as a hand presses them.
        readFor(std::chrono::milliseconds(50));
    }
    send("\r");
    return true;
}

std::optional<int> PtySession::waitForExit(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        // This reaps the child, so the status can be had once; a later call finds no child and
        // returns nothing after its timeout.
        const pid_t done = waitpid(child_, &status, WNOHANG);
        if (done == child_) {
            ended_ = true;
            // What it wrote last is still on its way.
            for (int i = 0; i < 5; ++i)
                readOnce(std::chrono::milliseconds(10));
            // A program killed by SIGKILL, signal 9, gives 137.
            if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
            return WEXITSTATUS(status);
        }
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        readOnce(std::chrono::milliseconds(20));
    }
}

void PtySession::resize(int columns, int rows) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    if (master_ >= 0) ioctl(master_, TIOCSWINSZ, &size);
}

void PtySession::closeTerminal() {
    if (master_ >= 0) close(master_);
    // Marks the terminal as gone for readOnce and resize, and keeps the destructor from closing
    // the descriptor twice.
    master_ = -1;
}

}  // namespace merlanto::test
