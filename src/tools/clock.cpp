// The clock command: one reading of the clock, shown until a key byte comes.
#include "tools/clock.h"

#include "console/console.h"
#include "console/mouse.h"
#include "screens/panels.h"

namespace merlanto {

void showTime() {
    mouseHide();
    openSmallPanel();
    mouseShow();
    const CalendarTime now = readClock();
    endLine();
    // Neither number is padded: 9:05 shows as 9:5.
    writeText("LA HORA ES--> ");
    writeNumber(now.hour);
    writeChar(':');
    writeNumber(now.minute);
    endLine();
    writeText(" Pulse una tecla para continuar");
    useWholeScreen();
    // Only the first byte of an extended key: its scan code reaches the menu bar.
    waitKey();
}

}  // namespace merlanto
