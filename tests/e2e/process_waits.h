// Waits on a process's state as the system shows it (/proc), for tests that must know a signal
// has been taken or a stop has happened before they go on.
#pragma once

#include <sys/types.h>

namespace merlanto::test {

// True once the process is stopped; false if it is not within ten seconds.
bool waitUntilStopped(pid_t pid);
// True once `signal` sent to the process is no longer pending: its handler has it. False if it
// is still pending after ten seconds.
bool waitUntilTaken(pid_t pid, int signal);

}  // namespace merlanto::test
