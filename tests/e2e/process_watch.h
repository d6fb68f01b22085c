// What a test can learn from outside about a process it started: the system call it sleeps in
// (so a test waits for "blocked on the lock" or "idle at the menu bar" instead of sleeping a
// fixed time), and its end, by a pidfd that cannot name another process once it is gone.
#pragma once

#include <sys/types.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace merlanto::test {

// The system call a process or thread sleeps in, with its arguments; nothing while it runs,
// once it has ended, or when its state cannot be read.
struct SleepingCall {
    long number = 0;
    std::array<unsigned long, 6> arguments{};
};
std::optional<SleepingCall> sleepingCall(pid_t pid);

// Sleeps in a wait for input that has no time limit: the program has done all it had to do
// and only a key, a click or a signal wakes it.
bool sleepsUntilInput(pid_t pid);
// The same for the process or any process it started (a script that runs the program).
bool sleepsUntilInputWithChildren(pid_t pid);
// Sleeps waiting for a record lock that another open of the file holds.
bool waitsForRecordLock(pid_t pid);
// The processes the process started and that are still there, from the kernel's own list.
std::vector<pid_t> childrenOf(pid_t pid);
// The bytes the process has read so far, from the terminal and any file; nothing once it has
// ended. Taken before and after sending input, it tells whether the program has read it.
std::optional<std::uint64_t> bytesRead(pid_t pid);
// Whether a process the process started, or one those started, runs the program `name`.
bool hasDescendantNamed(pid_t pid, const std::string& name);

// Tests `condition` every few milliseconds until it holds; false if it never did in `timeout`.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout);

// True once the process is stopped; false if it is not within ten seconds.
bool waitUntilStopped(pid_t pid);
// True once `signal` sent to the process is no longer pending: its handler has it. False if it
// is still pending after ten seconds.
bool waitUntilTaken(pid_t pid, int signal);

// A process held by a pidfd.
class ProcessHandle {
  public:
    // Empty when the process is already gone.
    explicit ProcessHandle(pid_t pid);
    ~ProcessHandle();
    ProcessHandle(const ProcessHandle&) = delete;
    ProcessHandle& operator=(const ProcessHandle&) = delete;

    bool valid() const { return fd_ >= 0; }
    bool ended() const;
    bool waitForEnd(std::chrono::milliseconds timeout) const;
    // Ends it: `signal`, then SIGKILL if it has not ended within `grace`. False when it had to
    // be killed.
    bool end(int signal, std::chrono::milliseconds grace) const;

  private:
    int fd_ = -1;
};

}  // namespace merlanto::test
