/*
 * Reads process state from /proc as text, and holds processes by pidfd to signal them and wait for
 * their end. The sleep tests all go through sleepingCall, which turns one snapshot of the current
 * system call into a number and arguments that they compare with the call they look for. Such an
 * answer can be out of date at once, so the waits here repeat their test through eventually until
 * a deadline. ProcessHandle does not poll /proc: it sleeps in poll on its descriptor.
 */
#include "e2e/process_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace merlanto::test {

namespace {

std::string procFile(pid_t pid, const std::string& name) {
    return "/proc/" + std::to_string(pid) + "/" + name;
}

// Through syscall(): the C library's own declarations of these lack C linkage in C++.
int openPidfd(pid_t pid) {
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

bool sendSignal(int pidfd, int signal) {
    return ::syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0) == 0;
}

// The value of a line of /proc/PID/status, such as "State" or "ShdPnd".
std::string statusField(pid_t pid, const std::string& name) {
    // A process that is gone gives an unopened stream, so the loop ends at once and the result is
    // empty.
    std::ifstream status(procFile(pid, "status"));
    for (std::string line; std::getline(status, line);) {
        // The value keeps the tab after the colon; the callers search it or parse it with a
        // function that skips white space.
        if (line.starts_with(name + ":")) return line.substr(name.size() + 1);
    }
    return "";
}

bool pending(pid_t pid, int signal) {
    // Signal n is bit n - 1 of the mask: SIGTERM, 15, is 0x4000.
    const unsigned long long bit = 1ULL << (signal - 1);
    // A signal can wait on the whole process (ShdPnd) or on its one thread (SigPnd), so both masks
    // must be clear.
    for (const char* field : {"ShdPnd", "SigPnd"}) {
        const std::string mask = statusField(pid, field);
        if (!mask.empty() && (std::stoull(mask, nullptr, 16) & bit) != 0) return true;
    }
    return false;
}

}  // namespace

std::vector<pid_t> childrenOf(pid_t pid) {
    std::ifstream file(procFile(pid, "task/" + std::to_string(pid) + "/children"));
    std::vector<pid_t> children;
    pid_t child = 0;
    while (file >> child)
        children.push_back(child);
    return children;
}

// /proc/PID/syscall holds "running" for a task on a processor, or the number of the call it
// sleeps in, its six arguments, the stack pointer and the program counter.
std::optional<SleepingCall> sleepingCall(pid_t pid) {
    std::ifstream file(procFile(pid, "syscall"));
    std::string first;
    if (!(file >> first) || first == "running") return std::nullopt;
    SleepingCall call;
    try {
        call.number = std::stol(first);
        if (call.number < 0) return std::nullopt;  // stopped outside a system call
        // The number is decimal but the arguments are hexadecimal, hence the base 16 below.
        for (unsigned long& argument : call.arguments) {
            std::string word;
            if (!(file >> word)) return std::nullopt;
            argument = std::stoul(word, nullptr, 16);
        }
    } catch (const std::logic_error&) {
        return std::nullopt;  // not the format above: nothing can be said
    }
    return call;
}

bool sleepsUntilInput(pid_t pid) {
    const std::optional<SleepingCall> call = sleepingCall(pid);
    if (!call) return false;
    // ppoll's third argument is the time limit, none when null.
    if (call->number == SYS_ppoll) return call->arguments[2] == 0;
#ifdef SYS_poll
    // The limit is an int held in a wider register: 0xffffffff must be cut back to int to read as
    // -1, no limit.
    if (call->number == SYS_poll) return static_cast<int>(call->arguments[2]) < 0;
#endif
    return false;
}

bool sleepsUntilInputWithChildren(pid_t pid) {
    if (sleepsUntilInput(pid)) return true;
    for (const pid_t child : childrenOf(pid)) {
        if (sleepsUntilInputWithChildren(child)) return true;
    }
    return false;
}

bool hasDescendantNamed(pid_t pid, const std::string& name) {
    for (const pid_t child : childrenOf(pid)) {
        // The kernel keeps at most 15 characters in comm, so a longer name never matches.
        std::ifstream comm(procFile(child, "comm"));
        std::string childName;
        if (std::getline(comm, childName) && childName == name) return true;
        if (hasDescendantNamed(child, name)) return true;
    }
    return false;
}

std::optional<std::uint64_t> bytesRead(pid_t pid) {
    std::ifstream file(procFile(pid, "io"));
    std::string name;
    std::uint64_t value = 0;
    while (file >> name >> value) {
        if (name == "rchar:") return value;
    }
    return std::nullopt;
}

bool waitsForRecordLock(pid_t pid) {
    const std::optional<SleepingCall> call = sleepingCall(pid);
    // Argument 1 of fcntl is its command, and this one blocks until the lock is free.
    return call && call->number == SYS_fcntl && call->arguments[1] == F_OFD_SETLKW;
}

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The condition is tested before the clock, so even a zero timeout tests it once.
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

bool waitUntilStopped(pid_t pid) {
    return eventually([pid] { return statusField(pid, "State").find('T') != std::string::npos; },
                      std::chrono::seconds(10));
}

bool waitUntilTaken(pid_t pid, int signal) {
    return eventually([pid, signal] { return !pending(pid, signal); }, std::chrono::seconds(10));
}

ProcessHandle::ProcessHandle(pid_t pid) : fd_(pid > 0 ? openPidfd(pid) : -1) {}

ProcessHandle::~ProcessHandle() {
    if (fd_ >= 0) ::close(fd_);
}

bool ProcessHandle::ended() const {
    return waitForEnd(std::chrono::milliseconds(0));
}

// A pidfd turns readable when its process has ended, whoever its parent is.
bool ProcessHandle::waitForEnd(std::chrono::milliseconds timeout) const {
    if (fd_ < 0) return true;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Worked out anew on each round, so an interrupted poll does not lengthen the wait: 40 ms
        // into a limit of 100, 60 are left.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd watched{fd_, POLLIN, 0};
        // A negative limit would make poll wait forever, so a passed deadline becomes 0, a single
        // look.
        const int ready = ::poll(&watched, 1, static_cast<int>(std::max(left.count(), 0L)));
        if (ready > 0) return true;
        if (ready == 0) return false;
        if (errno != EINTR) return false;
    }
}

bool ProcessHandle::end(int signal, std::chrono::milliseconds grace) const {
    if (ended()) return true;
    // If the signal cannot be sent, the grace time is skipped and SIGKILL follows at once.
    if (sendSignal(fd_, signal) && waitForEnd(grace)) return true;
    sendSignal(fd_, SIGKILL);
    // Gives the kernel time to finish the kill, so that the process has normally ended when the
    // caller goes on.
    waitForEnd(std::chrono::seconds(5));
    return false;
}

}  // namespace merlanto::test
