// The real terminal, through ncursesw: code page 437 shown as Unicode glyphs (or the terminal's
// line-drawing set outside UTF-8), the PC colours, keys translated to PC key bytes, xterm mouse
// reports, resize handling, and the terminal restored on every way out.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>

#include "console/screen.h"
#include "console/terminal.h"

struct screen;  // ncurses

namespace merlanto {

class CursesTerminal : public Terminal {
  public:
    // Takes over the terminal; throws std::runtime_error when there is none.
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
    void suspend() override;
    void resume() override;

    // Gives the terminal back to the shell; safe to call more than once.
    void restore();

  private:
    struct Palette;

    void enterProgramModes();
    void leaveProgramModes();
    void decodeKey(int status, unsigned key);
    void decodeCharacter(unsigned codePoint);
    int readInput(int waitMs, unsigned& key);
    void takePendingInputNow();
    int nextPendingByte();
    void decodeControlSequence();
    void decodeSingleShift(int letter);
    void pushScanCode(int scan);
    void decodeSgrMouse(int first);
    void decodeX10Mouse(int first);
    void applyMouseReport(int button, int column, int row, bool release);
    bool terminalTooSmall() const;
    void drawTooSmallNotice();
    void drawCell(int column, int row, const Cell& cell);
    void showTextForChild(int cursorRow, int cursorColumn);

    std::unique_ptr<Palette> palette_;
    ::screen* screen_ = nullptr;  // the ncurses screen of this terminal
    std::deque<std::uint8_t> keys_;
    Screen shown_;
    bool haveShown_ = false;
    bool fullRepaint_ = true;
    bool unicode_ = true;
    bool latin1_ = false;
    bool active_ = false;
    MouseReport mouse_;
    std::chrono::steady_clock::time_point lastLook_{};
    int mouseButtons_ = 0;
};

}  // namespace merlanto
