// The command shell: the interpreter is started directly (never through a command line built
// from text) with the program's own environment, while the program waits with the terminal
// handed over and the break key left to the child.
#include "shell/command_shell.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "base/program_end.h"
#include "console/console.h"
#include "screens/drawing.h"
#include "screens/screen_frame.h"

extern char** environ;

namespace merlanto {

namespace {

// Ctrl-C and Ctrl-\ typed in the child's shell reach the whole foreground process group; while
// the program waits they must not end it, so they are ignored until the child is gone.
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

// The terminal in its normal mode for the child, and back in the program's modes afterwards.
class TerminalHandedOver {
  public:
    TerminalHandedOver() { consoleTerminal().suspend(); }
    ~TerminalHandedOver() { consoleTerminal().resume(); }
    TerminalHandedOver(const TerminalHandedOver&) = delete;
    TerminalHandedOver& operator=(const TerminalHandedOver&) = delete;
};

// Spawn attributes that give the child the default handling of the two signals the program
// ignores meanwhile, so Ctrl-C works in the shell as usual.
class ChildAttributes {
  public:
    ChildAttributes() {
        initialised_ = posix_spawnattr_init(&attributes_) == 0;
        if (!initialised_) return;
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGINT);
        sigaddset(&defaults, SIGQUIT);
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

// Runs the program with no arguments but its name and waits until it ends. Neither its exit
// status nor a failure to start it is looked at: the shop keeper sees the redraw either way.
void runChildAndWait(const std::string& program) {
    ChildAttributes attributes;
    if (!attributes.ready()) return;
    char* arguments[] = {const_cast<char*>(program.c_str()), nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, program.c_str(), nullptr, attributes.get(), arguments, environ) != 0)
        return;
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

// After the child the program takes the terminal's foreground back: an interpreter with job
// control makes itself the foreground, and one that ended without handing it back (killed, say)
// would leave the program unable to read a key. False when the terminal hung up meanwhile: its
// hang-up signal then reached only the child's process group, not the program.
bool takeTerminalBack(bool onTerminal) {
    if (!onTerminal) return true;
    const pid_t ownGroup = getpgrp();
    const pid_t foreground = tcgetpgrp(STDIN_FILENO);
    if (foreground < 0) return errno != EIO;
    if (foreground == ownGroup) return true;
    // Changing the foreground from the background raises SIGTTOU, which would stop the program.
    sigset_t terminalOutput;
    sigset_t previous;
    sigemptyset(&terminalOutput);
    sigaddset(&terminalOutput, SIGTTOU);
    sigprocmask(SIG_BLOCK, &terminalOutput, &previous);
    tcsetpgrp(STDIN_FILENO, ownGroup);
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    return true;
}

}  // namespace

std::string commandInterpreter() {
    for (const char* name : {"COMSPEC", "SHELL"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return value;
    }
    return "/bin/sh";
}

void runCommandShell() {
    clearWindow();
    writeText("Teclee EXIT para volver");
    endLine();
    // The message must be on the terminal before the child takes it over.
    presentScreen();
    const bool onTerminal = isatty(STDIN_FILENO) != 0;
    bool terminalKept = true;
    {
        InterruptsIgnored interruptsIgnored;
        TerminalHandedOver handedOver;
        runChildAndWait(commandInterpreter());
        terminalKept = takeTerminalBack(onTerminal);
    }
    // The program ends as the hang-up would have ended it, instead of waiting on a terminal
    // that is gone.
    if (!terminalKept) throw Terminated{SIGHUP};
    clearWindow();
    drawScreenFrame();
    drawPlainBackdrop();
    drawBackdrop();
}

}  // namespace merlanto
