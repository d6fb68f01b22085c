// The one seam between the program and the outside world: the terminal that shows the screen and
// delivers keys and mouse reports, the clock, and the hand-over of the terminal to a child
// program. Implemented by the real terminal and, in tests, by a scripted one.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/key_input.h"

namespace merlanto {

class Screen;

// Local date and time as the clock gives it; weekday 0 is Sunday.
struct CalendarTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int weekday = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// The pointer as the latest report left it. Cells count from 0. `serial` grows with every report,
// so the mouse layer can tell a fresh report from one it has already seen. `presses` counts left
// presses and `pressColumn`, `pressRow` keep where the last one happened, so a click that went
// down and up between two looks is still seen as a press, where it was made.
struct MouseReport {
    int column = 0;
    int row = 0;
    bool leftDown = false;
    std::uint64_t serial = 0;
    std::uint64_t presses = 0;
    int pressColumn = 0;
    int pressRow = 0;
};

// What arrived from outside while the program was busy: Ctrl-C (the break key) or a request to
// end (SIGTERM, SIGHUP, or SIGHUP for a terminal that went away). The console acts on it at its
// next key read or screen write.
struct Interrupt {
    bool breakKey = false;
    int terminateSignal = 0;
};

// How a child program given the terminal ended: which of the programs offered was started (the
// first that could be), if any, and whether the terminal was still there when it ended (false
// after a hang-up while the child had it).
struct ChildOutcome {
    std::optional<std::size_t> started;
    bool terminalKept = true;
};

// A wait for input without a time limit: it ends when something arrives (a key, a mouse report,
// an interrupt), however long that takes.
inline constexpr std::chrono::milliseconds untilInput = std::chrono::milliseconds::max();

class Terminal {
  public:
    virtual ~Terminal() = default;

    // Shows these cells and the cursor. Cheap when nothing changed.
    virtual void present(const Screen& screen) = 0;

    // The next key, whole, in PC form (an ordinary key as its code page 437 byte, an extended
    // key as its scan code), or the next paste. Waits at most `maxWait` (untilInput: as long as
    // it takes) and returns nothing when it passes, or at once after a mouse report changed the
    // pointer state or an interrupt arrived. Waiting costs no processor time.
    virtual std::optional<KeyInput> pollInput(std::chrono::milliseconds maxWait) = 0;

    // Reads what has already arrived, without waiting: mouse reports move the pointer, keys and
    // pastes are kept for pollInput.
    virtual void takePendingInput() = 0;
    // While the program waits on something outside the terminal (another counter's lock): sleeps
    // until `descriptor` is readable, an interrupt arrives or `maxWait` passes (untilInput: until
    // one of the others), and says whether `descriptor` is readable. What the terminal sends
    // meanwhile is read as takePendingInput reads it, and a new size is painted; nothing else
    // wakes the program. Waiting costs no processor time.
    virtual bool waitForReadable(int descriptor, std::chrono::milliseconds maxWait) = 0;
    // The pointer as the reports read so far left it.
    virtual MouseReport mouse() = 0;
    // Number of buttons of the pointing device, 0 when there is none.
    virtual int mouseButtons() = 0;

    virtual Interrupt pendingInterrupt() = 0;

    virtual CalendarTime localTime() = 0;
    virtual void sleepFor(std::chrono::milliseconds duration) = 0;
    virtual void bell() = 0;

    // Hands the terminal over in its normal mode, with the text above the cursor shown and the
    // cursor where the screen has it, then starts the first of `programs` that can be started
    // (each a path, run with no argument but its name and the program's environment) and waits
    // until it ends; then takes the terminal back in the program's modes. Meanwhile the break
    // key belongs to the child. The screen must have been presented first.
    virtual ChildOutcome runChild(const std::vector<std::string>& programs) = 0;
};

}  // namespace merlanto
