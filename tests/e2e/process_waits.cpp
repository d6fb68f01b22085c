/*
 * Polls a process's /proc status file every two milliseconds, for up to ten seconds, until its
 * state or its pending signals are as wanted. Both public waits hand a condition to one loop,
 * which tests it before looking at the clock, so a condition already true costs no sleep.
 */
#include "e2e/process_waits.h"

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

namespace merlanto::test {

namespace {

// The value of a line of /proc/PID/status, such as "State" or "ShdPnd".
std::string statusField(pid_t pid, const std::string& name) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(name + ":", 0) == 0) return line.substr(name.size() + 1);
    }
    return "";
}

bool waitUntil(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Signal n is bit n - 1 of the hexadecimal masks: signal 10 is 0x200. A signal sent to the whole
// process shows in ShdPnd and one sent to a single thread in SigPnd, so both are read.
bool pending(pid_t pid, int signal) {
    const unsigned long long bit = 1ull << (signal - 1);
    for (const char* field : {"ShdPnd", "SigPnd"}) {
        const std::string mask = statusField(pid, field);
        if (!mask.empty() && (std::stoull(mask, nullptr, 16) & bit) != 0) return true;
    }
    return false;
}

}  // namespace

bool waitUntilStopped(pid_t pid) {
    return waitUntil([pid] { return statusField(pid, "State").find('T') != std::string::npos; });
}

bool waitUntilTaken(pid_t pid, int signal) {
    return waitUntil([pid, signal] { return !pending(pid, signal); });
}

}  // namespace merlanto::test
