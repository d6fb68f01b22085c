// A terminal for tests: it is fed a script of typed text, key bytes, named keys, mouse moves and
// presses, clock steps and interrupts, and it keeps a snapshot of the screen each time the
// program waits for input. When the script runs out it throws ScriptEnded.
//
// Each wait for input takes the next step of the script. A pause of the program also lets one
// pending mouse step happen, as a real pointer moves while the program sleeps; so a button held
// on a menu title reopens that menu until the script releases it.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen.h"
#include "console/terminal.h"

namespace merlanto::test {

struct ScriptEnded {};

enum class Key {
    Enter,
    Escape,
    Backspace,
    Tab,
    Up,
    Down,
    Left,
    Right,
    Home,
    End,
    PageUp,
    PageDown,
    Insert,
    Delete,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
};

class ScriptedTerminal : public Terminal {
  public:
    ScriptedTerminal();

    // Script steps, in the order the program will meet them.
    ScriptedTerminal& type(std::string_view utf8);  // typed text, converted to code page 437
    ScriptedTerminal& line(std::string_view utf8);  // typed text and Enter
    // A key byte as the PC gives it: 0 and the byte right after it are one extended key (0 then
    // a scan code); a 0 with no byte right after it stands for nothing, as a typed NUL.
    ScriptedTerminal& byte(std::uint8_t value);
    ScriptedTerminal& key(Key key);
    // Bytes pasted in a terminal that marks pastes (UTF-8, line ends as the terminal sends them),
    // as the decoder hands them over.
    ScriptedTerminal& paste(std::string_view bytes);
    ScriptedTerminal& alt(char letter);                // Alt+letter or Alt+digit
    ScriptedTerminal& mouseMove(int column, int row);  // pointer cell, counted from 0
    ScriptedTerminal& mousePress();
    ScriptedTerminal& mouseRelease();
    ScriptedTerminal& click(int column, int row);  // move, press, release
    ScriptedTerminal& advanceClock(std::chrono::milliseconds step);
    ScriptedTerminal& breakKey();
    ScriptedTerminal& terminate(int signal);
    // Something that happens outside the program when it reaches this step, such as another
    // counter writing the shop's files; then the script goes on.
    ScriptedTerminal& run(std::function<void()> action);
    // Opens a menu with its Alt key and chooses an item of it by its text, with the arrows and
    // Enter: choose("Cambios", " Alquilar pelicula"). "" names a menu's position without text.
    ScriptedTerminal& choose(std::string_view menu, std::string_view item);

    void setClock(int year, int month, int day, int hour = 12, int minute = 0, int second = 0);
    void setMouseButtons(int buttons) { mouseButtons_ = buttons; }
    // Ctrl-Break arriving while the program is busy, not at a wait.
    void signalBreakNow() { interrupt_.breakKey = true; }
    // A request to end (SIGTERM, SIGHUP) arriving the same way.
    void signalTerminationNow(int signal) { interrupt_.terminateSignal = signal; }
    // What every later child request answers; until set, the first program offered starts. No
    // child is really run.
    void setChildOutcome(ChildOutcome outcome) { childOutcome_ = outcome; }

    // What the program did.
    const std::vector<Screen>& snapshots() const { return snapshots_; }
    const Screen& presented() const { return presented_; }
    int bells() const { return bells_; }
    // The child programs the program asked for, each with the screen it had presented then.
    struct ChildRequest {
        std::vector<std::string> programs;
        Screen screen;
    };
    const std::vector<ChildRequest>& childRequests() const { return childRequests_; }
    std::chrono::milliseconds slept() const { return slept_; }
    // The time let pass in waits for something outside the program (waitForReadable).
    std::chrono::milliseconds waitedOutside() const { return waitedOutside_; }
    bool scriptDone() const { return events_.empty(); }
    std::size_t eventsLeft() const { return events_.size(); }

    // Terminal
    void present(const Screen& screen) override;
    std::optional<KeyInput> pollInput(std::chrono::milliseconds maxWait) override;
    void takePendingInput() override {}  // mouse steps happen at waits and pauses
    // Something outside the program (another process) makes `descriptor` readable. A wait with a
    // time limit finds it readable at once or lets its time pass on the clock, at once; one
    // without waits for it for real, and fails the test after ten seconds. An interrupt ends it.
    bool waitForReadable(int descriptor, std::chrono::milliseconds maxWait) override;
    MouseReport mouse() override { return mouse_; }
    int mouseButtons() override { return mouseButtons_; }
    Interrupt pendingInterrupt() override { return interrupt_; }
    CalendarTime localTime() override;
    void sleepFor(std::chrono::milliseconds duration) override;
    void bell() override { ++bells_; }
    ChildOutcome runChild(const std::vector<std::string>& programs) override;

  private:
    enum class Kind { byte, paste, move, press, release, clock, breakKey, terminate, action };
    struct Event {
        Kind kind;
        int a = 0;
        int b = 0;
    };

    ScriptedTerminal& push(Event event);
    static bool isMouseStep(Kind kind);
    void applyMouseStep(const Event& event);

    std::deque<Event> events_;
    std::vector<std::function<void()>> actions_;  // Event::a of an action step indexes them
    std::vector<std::string> pastes_;             // and of a paste step, these
    std::vector<Screen> snapshots_;
    Screen presented_;
    std::uint64_t presentedVersion_ = ~std::uint64_t{0};  // of the cells, for the snapshots
    std::uint64_t snapshotVersion_ = ~std::uint64_t{0};
    MouseReport mouse_;
    int mouseButtons_ = 2;
    Interrupt interrupt_;
    long long clockSeconds_ = 0;  // seconds since 1970, UTC, read as local time
    std::chrono::milliseconds elapsed_{0};
    std::chrono::milliseconds slept_{0};
    std::chrono::milliseconds waitedOutside_{0};
    int bells_ = 0;
    std::vector<ChildRequest> childRequests_;
    std::optional<ChildOutcome> childOutcome_;
};

}  // namespace merlanto::test
