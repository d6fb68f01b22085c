// The clock command: one reading of the clock, shown until a key byte comes.
#include "tools/clock.h"

#include "console/console.h"
#include "console/mouse.h"
#include "screens/panels.h"

namespace merlanto {

void showTime(CounterSession& counter) {
    Console& console = counter.console;
    counter.mouse.hide();
    openSmallPanel(console);
    counter.mouse.show();
    const CalendarTime now = console.readClock();
    console.endLine();
    // Neither number is padded: 9:05 shows as 9:5.
    console.writeText("LA HORA ES--> ");
    console.writeNumber(now.hour);
    console.writeChar(':');
    console.writeNumber(now.minute);
    console.endLine();
    console.writeText(" Pulse una tecla para continuar");
    useWholeScreen(console);
    // Only the first byte of an extended key: its scan code reaches the menu bar.
    console.waitKey();
}

}  // namespace merlanto
