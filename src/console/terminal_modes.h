// The terminal's modes while the program has it, and the way back to the modes it had before:
// the line discipline (raw, no echo), the alternate screen, the keypad, bracketed paste, mouse
// reports and "meta sends escape". The way back is the same on every way out: the end, a stop, a
// child program, a crash (which finds it armed in the signal handler).
#pragma once

#include <termios.h>

#include <string>
#include <string_view>

namespace merlanto {

class TerminalDescription;

// Writes all of `bytes` to the terminal at once, past any buffer.
void writeToTerminal(int fd, std::string_view bytes);

class TerminalModes {
  public:
    // Notes the terminal's modes as they are now, to put them back later. `mouse`: the terminal
    // reports the mouse, so the program turns its reports and "meta sends escape" on.
    TerminalModes(const TerminalDescription& description, int fd, bool mouse);

    // Asks an xterm how "meta sends escape" stands, so that it can be left as the user had it.
    void askMetaMode();
    // The terminal's answer: 1 set, 2 reset, 3 always set, 4 always reset, 0 unknown.
    void noteMetaAnswer(int state);

    // The program's modes on, and a crash armed to put the terminal back.
    void enter();
    // The terminal back as it was; safe to call when it is already back.
    void leave();
    // Mouse reports off at once, ahead of the rest of the way back.
    void stopMouse();
    bool entered() const { return entered_; }

    // The window has a new number of rows: the way back leaves the cursor on its last row.
    void noteRows(int rows);

    // The terminal's modes from before the program.
    const termios& normalModes() const { return normal_; }

  private:
    std::string leaveBytes() const;
    void armCrashRestore() const;

    const TerminalDescription& description_;
    int fd_;
    bool mouse_;
    bool askedMeta_ = false;
    int userMetaMode_ = 0;  // the terminal's answer about "meta sends escape", 0 until one came
    int rows_ = 25;
    termios normal_{};
    termios program_{};
    bool entered_ = false;
};

}  // namespace merlanto
