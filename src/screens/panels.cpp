/*
 * Each opener draws its frame first and then narrows the window to the inside, so later text
 * cannot overwrite the border.
 */
#include "screens/panels.h"

#include "console/console.h"
#include "screens/drawing.h"
#include "screens/screen_frame.h"

namespace merlanto {

void openSmallPanel(Console& console) {
    drawPanel(console, 1, 3, 50, 10, "");
    console.setWindow(3, 5, 49, 9);
}

void openNoticePanel(Console& console) {
    drawPanel(console, 1, 3, 67, 10, "");
    console.setWindow(3, 5, 65, 9);
    console.writeText(" ");
    console.endLine();
}

void openWorkPanel(Console& console, int right, int bottom) {
    // The drawing below counts from the window's corner; a narrower window left by an earlier
    // question would shift it.
    useWholeScreen(console);
    drawBackdrop(console);
    drawPanel(console, 1, 3, 80, 23, "");
    console.setWindow(2, 5, right, bottom);
    console.writeText(" ");
    console.endLine();
}

void useWholeScreen(Console& console) {
    console.setWindow(1, 1, 80, 25);
}

}  // namespace merlanto
