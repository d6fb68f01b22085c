// The real terminal: ncursesw draws the screen (code page 437 shown as Unicode glyphs, or the
// terminal's line-drawing set outside UTF-8, in the PC colours); the bytes typed are read raw and
// turned into PC key bytes and mouse reports by the input decoder. It repaints on a resize and
// restores the terminal on every way out, a crash included.
#pragma once

#include <termios.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/input_decoder.h"
#include "console/screen.h"
#include "console/terminal.h"

struct screen;  // ncurses

namespace merlanto {

class CursesTerminal : public Terminal {
  public:
    // Takes over the terminal; throws std::runtime_error when there is none, or when its type is
    // unknown or cannot place the cursor.
    CursesTerminal();
    ~CursesTerminal() override;
    CursesTerminal(const CursesTerminal&) = delete;
    CursesTerminal& operator=(const CursesTerminal&) = delete;

    void present(const Screen& screen) override;
    std::optional<std::uint8_t> pollByte(std::chrono::milliseconds maxWait) override;
    void takePendingInput() override;
    MouseReport mouse() override { return mouse_; }
    int mouseButtons() override { return mouseButtons_; }
    Interrupt pendingInterrupt() override;
    CalendarTime localTime() override;
    void sleepFor(std::chrono::milliseconds duration) override;
    void bell() override;
    ChildOutcome runChild(const std::vector<std::string>& programs) override;

    // Gives the terminal back to the shell; safe to call more than once.
    void restore();

  private:
    struct Palette;

    void enterProgramModes();
    void leaveProgramModes();
    std::string programModesOff() const;
    void armCrashRestore();
    void waitForInput(std::chrono::milliseconds maxWait);
    void lookAtInput(bool readable = false);
    bool sleepUntilReadable(std::optional<InputTime> wakeAt);
    void hangUp();
    void takeEvents();
    void applyResize(const Resize& size);
    void paint();
    bool terminalTooSmall() const;
    void drawTooSmallNotice();
    void drawCell(int column, int row, const Cell& cell);
    void handOver();
    void showTextForChild(int cursorRow, int cursorColumn);
    void takeBack();

    std::unique_ptr<Palette> palette_;
    ::screen* screen_ = nullptr;  // the ncurses screen of this terminal
    termios normalModes_{};       // the terminal's modes before the program took it over
    InputDecoder decoder_;
    std::deque<std::uint8_t> keys_;
    Screen latest_;  // what the program last asked to show
    Screen shown_;   // what the terminal shows
    bool haveLatest_ = false;
    bool haveShown_ = false;
    bool fullRepaint_ = true;
    bool noticeShown_ = false;
    bool unicode_ = true;
    bool latin1_ = false;
    bool active_ = false;
    bool hungUp_ = false;
    bool askMetaMode_ = false;  // the terminal is of the xterm family, which can tell its mode
    int userMetaMode_ = 0;      // its answer about "meta sends escape", 0 until one came
    MouseReport mouse_;
    int mouseButtons_ = 0;
};

}  // namespace merlanto
