// The real terminal, described by the terminfo database of ncurses: the screen is painted by
// the program's own painter (code page 437 shown as Unicode glyphs, or the terminal's
// line-drawing set outside UTF-8, in the PC colours), one write per update; the bytes typed are
// read raw and turned into whole PC keys, pastes and mouse reports by the input decoder. It
// repaints on a resize once the size has rested, gives the terminal back on a stop and takes it
// again on continuing, and restores the terminal on every way out, a crash included.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/input_pump.h"
#include "console/screen.h"
#include "console/screen_painter.h"
#include "console/small_window.h"
#include "console/terminal.h"
#include "console/terminal_description.h"
#include "console/terminal_glyphs.h"
#include "console/terminal_modes.h"
#include "console/terminal_palette.h"

namespace merlanto {

// How long a new window size must stay before the screen is painted for it: a window dragged by
// its corner changes size every few milliseconds, and is painted once, where it stops.
inline constexpr std::chrono::milliseconds kResizeRest{50};

class CursesTerminal : public Terminal {
  public:
    // Takes over the terminal; throws std::runtime_error when there is none, or when its type is
    // missing, unknown or cannot place the cursor.
    CursesTerminal();
    ~CursesTerminal() override;
    CursesTerminal(const CursesTerminal&) = delete;
    CursesTerminal& operator=(const CursesTerminal&) = delete;

    void present(const Screen& screen) override;
    std::optional<KeyInput> pollInput(std::chrono::milliseconds maxWait) override;
    void takePendingInput() override;
    bool waitForReadable(int descriptor, std::chrono::milliseconds maxWait) override;
    MouseReport mouse() override { return input_.mouse(); }
    int mouseButtons() override { return mouseButtons_; }
    Interrupt pendingInterrupt() override;
    CalendarTime localTime() override;
    void sleepFor(std::chrono::milliseconds duration) override;
    void bell() override;
    ChildOutcome runChild(const std::vector<std::string>& programs) override;

    // Gives the terminal back to the shell; safe to call more than once.
    void restore();

  private:
    void waitForInput(std::chrono::milliseconds maxWait);
    void lookAtInput(bool readable = false);
    void paint();
    // Paints now what waits for the size to rest (the terminal is about to be handed over).
    void paintWithoutWaiting();
    void forgetShown();
    // The moment the sleep must end at for what is due: a held sequence's deadline, the end of
    // the size's rest, or `until`, whichever comes first.
    std::optional<InputTime> wakeTime(std::optional<InputTime> until) const;
    // terminal_handover.cpp: the terminal given to a child program or, on a stop, to the shell.
    void handOver();
    void showTextForChild(int cursorRow, int cursorColumn);
    void takeBack();
    void stopForTheShell();
    void afterContinuing();

    TerminalDescription description_;
    Palette palette_;
    GlyphTable glyphs_;
    ScreenPainter painter_;
    TerminalModes modes_;
    InputPump input_;
    int mouseButtons_ = 0;
    Screen latest_;  // what the program last asked to show
    bool haveLatest_ = false;
    bool noticeShown_ = false;
    bool repaintDue_ = false;
    std::optional<InputTime> sizeRestsAt_;  // after a new size: no paint before then
    bool active_ = false;
    std::string bells_;  // sounded with the next update, in its write
};

}  // namespace merlanto
