#include "screens/panels.h"

#include "console/console.h"
#include "screens/drawing.h"
#include "screens/screen_frame.h"

namespace merlanto {

void openSmallPanel() {
    drawPanel(1, 3, 50, 10, "");
    setWindow(3, 5, 49, 9);
}

void openNoticePanel() {
    drawPanel(1, 3, 67, 10, "");
    setWindow(3, 5, 65, 9);
    writeText(" ");
    endLine();
}

void openWorkPanel(int right, int bottom) {
    useWholeScreen();
    drawBackdrop();
    drawPanel(1, 3, 80, 23, "");
    setWindow(2, 5, right, bottom);
    writeText(" ");
    endLine();
}

void useWholeScreen() {
    setWindow(1, 1, 80, 25);
}

}  // namespace merlanto
