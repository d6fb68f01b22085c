// The panels the commands work in, with their text windows: the small question panel at the
// top left and the full work panel; and the whole-screen window every command gives back.
#pragma once

#include "console/console.h"

namespace merlanto {

// The small panel (1,3)-(50,10) for one question (a code, a year, a D.N.I.), with the text
// window (3,5)-(49,9) inside it.
void openSmallPanel(Console& console);

// The wider panel (1,3)-(67,10) for a notice or a warning, with the text window (3,5)-(65,9)
// inside it and a first line holding one blank.
void openNoticePanel(Console& console);

// The backdrop and the full work panel over it, then the text window (2,5)-(right,bottom) with
// a first line holding one blank.
void openWorkPanel(Console& console, int right, int bottom);

// The text window back to the whole screen, the cursor at its top left.
void useWholeScreen(Console& console);

// Gives the whole screen back as the text window when a command leaves, whichever way.
class WholeScreenOnReturn {
  public:
    explicit WholeScreenOnReturn(Console& console) : console_(console) {}
    ~WholeScreenOnReturn() { useWholeScreen(console_); }
    WholeScreenOnReturn(const WholeScreenOnReturn&) = delete;
    WholeScreenOnReturn& operator=(const WholeScreenOnReturn&) = delete;

  private:
    Console& console_;
};

}  // namespace merlanto
