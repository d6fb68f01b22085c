// What the bytes from the terminal mean: PC keys, pastes, mouse reports, the terminal's answers
// to the program's own questions and changes of the window size, in the order they came. Pure
// logic: the bytes and the time they were read go in; nothing here reads a terminal or a clock.
//
// A key or mouse sequence that has begun is held until it is whole or its time is up, and an
// unknown or broken one is dropped whole, never typed. A held sequence is only settled after the
// terminal was seen silent up to its deadline, so a program busy elsewhere does not tear a
// sequence that was split in transit. A paste whose end marker does not come has a second from
// its start marker, and beyond it only as long as its bytes keep coming: typing goes on after it.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "console/key_input.h"
#include "console/paste_collector.h"
#include "console/pc_keys.h"
#include "console/terminal.h"

namespace merlanto {

using InputClock = std::chrono::steady_clock;
using InputTime = InputClock::time_point;

// How long a lone Esc waits for a letter that would make it Alt with that letter.
inline constexpr std::chrono::milliseconds kEscapeWait{25};
// How long a begun sequence waits for each of its next bytes: a slow line or a sequence split
// across reads still meets it.
inline constexpr std::chrono::milliseconds kSequenceWait{100};
// The longest sequence held; a longer one is broken and dropped whole.
inline constexpr std::size_t kLongestSequence = 32;
// How long a paste may take from its start marker. Past it, a paste still coming (each piece within
// kSequenceWait of the last, as over a slow line) goes on; at the first pause its end marker has
// not come, what came is the whole paste, and what follows is typed, however closely typing
// follows (people pause between keys far longer than a line between pieces).
inline constexpr std::chrono::milliseconds kPasteWait{1000};

// A mouse report as the terminal sent it: the xterm button code (low bits the button, 32 for
// motion, 64 for the wheel), the cell counted from 0, and whether it is a release (SGR form).
struct MouseButtonReport {
    int button = 0;
    int column = 0;
    int row = 0;
    bool release = false;
    bool operator==(const MouseButtonReport&) const = default;
};

// Ctrl-C: the break key.
struct BreakKey {
    bool operator==(const BreakKey&) const = default;
};

// The terminal's answer to a question about one of its modes: 1 set, 2 reset, 3 always set,
// 4 always reset, 0 unknown to it.
struct ModeReport {
    int mode = 0;
    int state = 0;
    bool operator==(const ModeReport&) const = default;
};

// The window has a new size.
struct Resize {
    int rows = 0;
    int columns = 0;
    bool operator==(const Resize&) const = default;
};

using InputEvent = std::variant<PcKey, Paste, MouseButtonReport, BreakKey, ModeReport, Resize>;

// A key string of the terminal's own description (the cursor up key's "\eOA", say).
struct KeyString {
    std::string bytes;
    PcKey key;
};

class InputDecoder {
  public:
    // Key strings of the terminal description are read as those keys. Those that do not begin
    // with Esc (Backspace's 127) are read by the common rules and left out.
    explicit InputDecoder(std::vector<KeyString> terminalKeys = {});

    // Bytes read from the terminal at `readAt`. The deadline of a sequence they begin or go on
    // with counts from then.
    void feed(std::span<const std::uint8_t> bytes, InputTime readAt);
    void feed(std::string_view bytes, InputTime readAt);
    // Nothing more arrived up to `now`: a held sequence whose deadline has come is settled (a
    // lone Esc is Esc, a lone byte of 128-255 a Latin-1 letter, a begun sequence dropped, a paste
    // whose end never came the paste of what came).
    void settle(InputTime now);
    // The window was found at a new size, after everything fed so far.
    void noteResize(int rows, int columns);
    // Forgets a held sequence or paste: the terminal was handed to another program meanwhile.
    void forgetHeld();

    // When the held sequence must be settled; nothing when none is held.
    std::optional<InputTime> deadline() const;
    std::size_t heldBytes() const { return held_.size(); }

    // The next decoded event, oldest first.
    std::optional<InputEvent> next();

  private:
    enum class State {
        idle,
        escape,
        controlSequence,
        singleShift,
        x10Mouse,
        linuxFunction,
        utf8,
        paste
    };

    void take(std::uint8_t byte, InputTime at);
    void start(std::uint8_t byte, InputTime at);
    void afterEscape(std::uint8_t byte, InputTime at);
    void inControlSequence(std::uint8_t byte, InputTime at);
    void inSingleShift(std::uint8_t byte, InputTime at);
    void inX10Mouse(std::uint8_t byte, InputTime at);
    void inLinuxFunction(std::uint8_t byte, InputTime at);
    void inUtf8(std::uint8_t byte, InputTime at);
    void inPaste(std::uint8_t byte, InputTime at);
    void hold(std::uint8_t byte, State state, InputTime deadline);
    // A byte inside a begun sequence, held unless the sequence is already too long to be one.
    void holdInside(std::uint8_t byte, State state, InputTime at);
    void dropHeld();
    void completeControlSequence();
    void completeSingleShift();
    bool matchTerminalKey();
    void emitCharacter(char32_t codePoint);
    void emitLatin1(std::string_view bytes);
    void emitKey(PcKey key);
    void emitScanCode(int scanCode);

    std::vector<KeyString> terminalKeys_;
    std::deque<InputEvent> events_;
    std::string held_;
    State state_ = State::idle;
    InputTime deadline_{};
    InputTime pasteEnds_{};       // a second from the paste's start marker
    bool broken_ = false;         // the held sequence grew too long: it is dropped at its end
    std::size_t utf8Length_ = 0;  // bytes of the UTF-8 character being held
    PasteCollector paste_;
};

// Applies one report to the pointer state the mouse layer reads: position, left button, the
// count of left presses and where the last one was. Wheel reports change nothing.
void applyMouseReport(MouseReport& pointer, const MouseButtonReport& report);

}  // namespace merlanto
