// A probe for the terminal benchmark: draws the first screen, then on each key changes one cell,
// so the bytes the terminal receives for a one-cell repaint can be counted.
#include "console/console.h"
#include "console/curses_terminal.h"
#include "screens/drawing.h"
#include "screens/screen_frame.h"

int main() {
    using namespace merlanto;
    CursesTerminal terminal;
    Console console(terminal);
    drawScreenFrame(console);
    drawPlainBackdrop(console);
    drawBackdrop(console);
    for (int i = 0; i < 3; ++i) {
        if (console.waitKey() == 'q') break;
        console.moveCursor(40 + i, 10);
        console.writeChar('X');
    }
    terminal.restore();
    return 0;
}
