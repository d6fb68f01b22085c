#include "console/child_process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace merlanto {

namespace {

// Ctrl-C and Ctrl-\ typed in the child reach the whole foreground process group; while the
// program waits they must not end it, so they are ignored until the child is gone.
class InterruptsIgnored {
  public:
    InterruptsIgnored() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGINT, &ignore, &savedInterrupt_);
        sigaction(SIGQUIT, &ignore, &savedQuit_);
    }
    ~InterruptsIgnored() {
        sigaction(SIGINT, &savedInterrupt_, nullptr);
        sigaction(SIGQUIT, &savedQuit_, nullptr);
    }
    InterruptsIgnored(const InterruptsIgnored&) = delete;
    InterruptsIgnored& operator=(const InterruptsIgnored&) = delete;

  private:
    struct sigaction savedInterrupt_ {};
    struct sigaction savedQuit_ {};
};

// Spawn attributes that give the child the default handling of the signals the program
// ignores: the two it ignores meanwhile, so Ctrl-C works in the child as usual, and SIGXFSZ,
// which the program takes as a failed write but a child may expect to end it.
class ChildAttributes {
  public:
    ChildAttributes() {
        initialised_ = posix_spawnattr_init(&attributes_) == 0;
        if (!initialised_) return;
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGINT);
        sigaddset(&defaults, SIGQUIT);
        sigaddset(&defaults, SIGXFSZ);
        ready_ = posix_spawnattr_setsigdefault(&attributes_, &defaults) == 0 &&
                 posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGDEF) == 0;
    }
    ~ChildAttributes() {
        if (initialised_) posix_spawnattr_destroy(&attributes_);
    }
    ChildAttributes(const ChildAttributes&) = delete;
    ChildAttributes& operator=(const ChildAttributes&) = delete;

    bool ready() const { return ready_; }
    const posix_spawnattr_t* get() const { return &attributes_; }

  private:
    posix_spawnattr_t attributes_{};
    bool initialised_ = false;
    bool ready_ = false;
};

// Changing the foreground from the background raises SIGTTOU, which would stop the program.
void setForeground(int terminal, pid_t group) {
    sigset_t terminalOutput;
    sigset_t previous;
    sigemptyset(&terminalOutput);
    sigaddset(&terminalOutput, SIGTTOU);
    sigprocmask(SIG_BLOCK, &terminalOutput, &previous);
    tcsetpgrp(terminal, group);
    sigprocmask(SIG_SETMASK, &previous, nullptr);
}

// A shell that stops itself (bash's "suspend") expects a job-controlling parent to take over;
// the program has nothing else to offer the shop keeper meanwhile, so the child gets the
// terminal and goes on, and EXIT stays the way back. An interpreter with job control stops its
// whole process group, so the whole group is continued.
void continueStopped(pid_t child, int terminal) {
    const pid_t group = getpgid(child);
    if (group >= 0 && group != getpgrp()) {
        if (terminal >= 0) setForeground(terminal, group);
        killpg(group, SIGCONT);
    } else {
        kill(child, SIGCONT);
    }
}

void waitUntilEnded(pid_t child, int terminal) {
    for (;;) {
        int status = 0;
        if (waitpid(child, &status, WUNTRACED) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (!WIFSTOPPED(status)) return;
        continueStopped(child, terminal);
    }
}

// False when the terminal hung up.
bool takeForegroundBack(int terminal) {
    if (terminal < 0) return true;
    const pid_t ownGroup = getpgrp();
    const pid_t foreground = tcgetpgrp(terminal);
    if (foreground < 0) return errno != EIO;
    if (foreground != ownGroup) setForeground(terminal, ownGroup);
    return true;
}

}  // namespace

ChildOutcome runFirstChild(const std::vector<std::string>& programs, int terminal) {
    InterruptsIgnored interruptsIgnored;
    ChildAttributes attributes;
    ChildOutcome outcome;
    if (!attributes.ready()) return outcome;
    for (std::size_t index = 0; index < programs.size() && !outcome.started; ++index) {
        const std::string& program = programs[index];
        char* arguments[] = {const_cast<char*>(program.c_str()), nullptr};
        pid_t child = 0;
        // posix_spawn, not posix_spawnp: the path is used as it stands, never searched for.
        if (posix_spawn(&child, program.c_str(), nullptr, attributes.get(), arguments, environ) ==
            0) {
            waitUntilEnded(child, terminal);
            outcome.started = index;
        }
    }
    outcome.terminalKept = takeForegroundBack(terminal);
    return outcome;
}

}  // namespace merlanto
