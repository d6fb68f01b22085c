// One counter's session: what the commands of one shop counter share while the program runs.
// The record buffers every record read lands in and every record written comes from, the code a
// command looks up, the member a movie is being rented to, the rating text shown last, the
// console and mouse they work through, and the way their file steps wait for another counter. The
// main loop owns it and hands it to every command; a command leaves in it what the next one finds.
#pragma once

#include <cstdint>

#include "console/console.h"
#include "console/mouse.h"
#include "screens/lock_wait_notice.h"
#include "store/records.h"
#include "store/short_string.h"

namespace merlanto {

struct CounterSession {
    CounterSession(Console& counterConsole, Mouse& counterMouse)
        : console(counterConsole), mouse(counterMouse), lockWaits(counterConsole) {}
    CounterSession(const CounterSession&) = delete;
    CounterSession& operator=(const CounterSession&) = delete;

    Console& console;
    Mouse& mouse;
    // How every file step of the counter waits for another counter's lock (the steps' watcher).
    LockWaitNotice lockWaits;

    MovieRecord currentMovie;
    GameRecord currentGame;
    MemberRecord currentMember;
    // The code a movie command looks for.
    std::int32_t lookupCode = 0;
    // The member a movie is being rented to.
    std::int32_t chosenRenterCode = 0;
    // The rating text shown last; a rating outside 1..4 shows it again.
    ShortString<30> ratingText;
};

}  // namespace merlanto
