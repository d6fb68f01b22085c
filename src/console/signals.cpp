#include "console/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace merlanto::signals {

namespace {

constexpr std::size_t kLongestRestore = 1024;

// What a crash puts back. Two of them, so one can be filled while the handler may read the other.
struct CrashRestore {
    int fd = -1;
    char bytes[kLongestRestore] = {};
    std::size_t length = 0;
    termios modes{};
};

// The state the handlers share with the program; only handlers and this file touch it.
struct SignalState {
    volatile std::sig_atomic_t breakKey = 0;
    volatile std::sig_atomic_t terminate = 0;
    volatile std::sig_atomic_t resize = 0;
    int wakeRead = -1;
    int wakeWrite = -1;
    bool installed = false;
    CrashRestore restores[2];
    std::atomic<int> armed{-1};  // which restore a crash uses, -1 for none
};
static_assert(std::atomic<int>::is_always_lock_free);

// A signal handler gets no argument to find the program's objects by: this is the one state of
// the program outside them.
// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables)
SignalState state;

void wake() {
    const int saved = errno;
    if (state.wakeWrite >= 0) {
        const char byte = 0;
        [[maybe_unused]] const ssize_t written = write(state.wakeWrite, &byte, 1);
    }
    errno = saved;
}

extern "C" void onBreakSignal(int) {
    state.breakKey = 1;
    wake();
}

extern "C" void onTerminateSignal(int signal) {
    state.terminate = signal;
    wake();
}

extern "C" void onResizeSignal(int) {
    state.resize = 1;
    wake();
}

// Only async-signal-safe calls: write, tcsetattr, raise.
extern "C" void onCrashSignal(int signal) {
    const int which = state.armed.load();
    if (which >= 0) {
        const CrashRestore& restore = state.restores[which];
        std::size_t done = 0;
        while (done < restore.length) {
            const ssize_t written = write(restore.fd, restore.bytes + done, restore.length - done);
            if (written <= 0) break;
            done += static_cast<std::size_t>(written);
        }
        tcsetattr(restore.fd, TCSANOW, &restore.modes);
    }
    // The handler was reset to the default on entry; the signal raised again is delivered when
    // this handler returns and ends the process as it would have (a core dump included).
    raise(signal);
}

void handle(int signal, void (*handler)(int), int flags = 0) {
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigaction(signal, &action, nullptr);
}

}  // namespace

void install() {
    if (state.installed) return;
    state.installed = true;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
        state.wakeRead = ends[0];
        state.wakeWrite = ends[1];
    }
    handle(SIGINT, onBreakSignal);
    handle(SIGTERM, onTerminateSignal);
    handle(SIGHUP, onTerminateSignal);
    handle(SIGQUIT, onTerminateSignal);
    handle(SIGWINCH, onResizeSignal, SA_RESTART);
    for (const int crash : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL})
        handle(crash, onCrashSignal, SA_RESETHAND);
}

bool breakRequested() {
    return state.breakKey != 0;
}

void requestBreak() {
    state.breakKey = 1;
}

int terminateSignal() {
    return static_cast<int>(state.terminate);
}

void requestTerminate(int signal) {
    if (state.terminate == 0) state.terminate = signal;
}

bool takeResize() {
    if (state.resize == 0) return false;
    state.resize = 0;
    return true;
}

int wakeDescriptor() {
    return state.wakeRead;
}

void drainWake() {
    if (state.wakeRead < 0) return;
    char buffer[64];
    while (read(state.wakeRead, buffer, sizeof buffer) > 0) {
    }
}

void armCrashRestore(int fd, std::string_view bytes, const termios& normalModes) {
    const int slot = state.armed.load() == 0 ? 1 : 0;
    CrashRestore& restore = state.restores[slot];
    restore.fd = fd;
    restore.length = std::min(bytes.size(), kLongestRestore);
    std::memcpy(restore.bytes, bytes.data(), restore.length);
    restore.modes = normalModes;
    state.armed.store(slot);
}

void disarmCrashRestore() {
    state.armed.store(-1);
}

}  // namespace merlanto::signals
