// The clock command: one reading of the clock, shown until a key byte comes.
#include "tools/clock.h"

#include "console/console.h"
#include "console/mouse.h"
#include "screens/drawing.h"

namespace merlanto {

void showTime() {
    mouseHide();
    drawPanel(1, 3, 50, 10, "");
    mouseShow();
    setWindow(3, 5, 49, 9);
    const CalendarTime now = readClock();
    endLine();
    // Neither number is padded: 9:05 shows as 9:5.
    writeText("LA HORA ES--> ");
    writeNumber(now.hour);
    writeChar(':');
    writeNumber(now.minute);
    endLine();
    writeText(" Pulse una tecla para continuar");
    setWindow(1, 1, 80, 25);
    // Only the first byte of an extended key: its scan code reaches the menu bar.
    waitKey();
}

}  // namespace merlanto
