#include "console/signals.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

namespace merlanto::signals {

namespace {

constexpr std::size_t kLongestRestore = 1024;
// The crash handler's own stack: room for the handler and the library calls it makes.
constexpr std::size_t kCrashStackSize = std::size_t{64} * 1024;

// What a crash puts back. Two of them, so one can be filled while the handler may read the other.
struct CrashRestore {
    int fd = -1;
    char bytes[kLongestRestore] = {};
    std::size_t length = 0;
    termios modes{};
};

// The state the handlers share with the program; only handlers and this file touch it.
struct SignalState {
    std::atomic<int> ending{0};  // the first end request: breakKey or a signal
    volatile std::sig_atomic_t resize = 0;
    volatile std::sig_atomic_t stop = 0;
    volatile std::sig_atomic_t continued = 0;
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

// The signals whose default ends the process without a fault of its own: each asks the program
// to end. The real-time signals are added when the handlers are installed.
constexpr int kEndRequests[] = {
    SIGTERM,   SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,
    SIGVTALRM, SIGPROF, SIGIO,   SIGPIPE, SIGXCPU,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};
// Faults, and the signals that stand for one: the program cannot go on.
constexpr int kCrashes[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS};

void wake() {
    const int saved = errno;
    if (state.wakeWrite >= 0) {
        const char byte = 0;
        [[maybe_unused]] const ssize_t written = write(state.wakeWrite, &byte, 1);
    }
    errno = saved;
}

void requestEnd(int request) {
    int none = 0;
    state.ending.compare_exchange_strong(none, request);
}

extern "C" void onBreakSignal(int) {
    requestEnd(breakKey);
    wake();
}

extern "C" void onEndSignal(int signal) {
    requestEnd(signal);
    wake();
}

extern "C" void onResizeSignal(int) {
    state.resize = 1;
    wake();
}

extern "C" void onStopSignal(int) {
    state.stop = 1;
    wake();
}

extern "C" void onContinueSignal(int) {
    state.continued = 1;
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

void handle(int signal, void (*handler)(int), int flags, const sigset_t& blocked) {
    struct sigaction action {};
    action.sa_mask = blocked;
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigaction(signal, &action, nullptr);
}

std::vector<int> endRequestSignals() {
    std::vector<int> signals(std::begin(kEndRequests), std::end(kEndRequests));
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
        signals.push_back(signal);
    return signals;
}

// A stack for the crash handler, so that it runs even when the program's stack is used up.
void giveCrashesAStack() {
    void* memory = mmap(nullptr, kCrashStackSize, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (memory == MAP_FAILED) return;
    stack_t stack{};
    stack.ss_sp = memory;
    stack.ss_size = kCrashStackSize;
    if (sigaltstack(&stack, nullptr) != 0) munmap(memory, kCrashStackSize);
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
    giveCrashesAStack();
    // While one end request is noted, the others wait, so the first is the one kept.
    const std::vector<int> endRequests = endRequestSignals();
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGINT);
    for (const int signal : endRequests)
        sigaddset(&ending, signal);
    sigset_t nothing;
    sigemptyset(&nothing);

    handle(SIGINT, onBreakSignal, 0, ending);
    for (const int signal : endRequests)
        handle(signal, onEndSignal, 0, ending);
    handle(SIGWINCH, onResizeSignal, SA_RESTART, nothing);
    handle(SIGTSTP, onStopSignal, SA_RESTART, nothing);
    handle(SIGCONT, onContinueSignal, SA_RESTART, nothing);
    for (const int crash : kCrashes)
        handle(crash, onCrashSignal, SA_RESETHAND | SA_ONSTACK, nothing);
    ignoreFileSizeLimit();
}

void ignoreFileSizeLimit() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, nullptr);
}

int endRequest() {
    return state.ending.load();
}

void requestBreak() {
    requestEnd(breakKey);
}

void requestTerminate(int signal) {
    requestEnd(signal);
}

bool takeResize() {
    if (state.resize == 0) return false;
    state.resize = 0;
    return true;
}

bool takeStopRequest() {
    if (state.stop == 0) return false;
    state.stop = 0;
    return true;
}

bool takeContinued() {
    if (state.continued == 0) return false;
    state.continued = 0;
    return true;
}

void stopNow() {
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    struct sigaction ours {};
    sigaction(SIGTSTP, &standard, &ours);
    sigset_t stopSignal;
    sigemptyset(&stopSignal);
    sigaddset(&stopSignal, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stopSignal, nullptr);
    raise(SIGTSTP);  // returns once continued
    sigaction(SIGTSTP, &ours, nullptr);
}

void stopAsUsual(bool asUsual) {
    if (!state.installed) return;
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = asUsual ? SIG_DFL : onStopSignal;
    action.sa_flags = asUsual ? 0 : SA_RESTART;
    sigaction(SIGTSTP, &action, nullptr);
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
