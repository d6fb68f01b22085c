// A probe for the terminal benchmark: draws the first screen, then on each key changes one cell,
// so the bytes the terminal receives for a one-cell repaint can be counted.
#include "console/console.h"
#include "console/curses_terminal.h"
#include "screens/drawing.h"
#include "screens/screen_frame.h"

int main() {
    using namespace merlanto;
    CursesTerminal terminal;
    startConsole(terminal);
    drawScreenFrame();
    drawPlainBackdrop();
    drawBackdrop();
    for (int i = 0; i < 3; ++i) {
        if (waitKey() == 'q') break;
        moveCursor(40 + i, 10);
        writeChar('X');
    }
    terminal.restore();
    return 0;
}
