#include "shell/program.h"

#include "console/colours.h"
#include "console/console.h"
#include "console/drawing.h"
#include "console/mouse.h"
#include "console/program_end.h"
#include "shell/screen_frame.h"

namespace merlanto {

namespace {

constexpr std::uint8_t kAltE = 18;

void drawFirstScreen() {
    drawScreenFrame();
    drawPlainBackdrop();
    drawBackdrop();
    setTextColor(LIGHT_GREEN);
}

}  // namespace

void leaveProgram() {
    mouseReset();
    setTextColor(WHITE);
    clearWindow();
    presentScreen();
    throw ProgramExit{0};
}

void runProgram() {
    drawFirstScreen();
    mouseReset();
    mouseShow();
    for (;;) {
        if (!keyWaiting()) continue;
        if (waitKey() == kAltE) leaveProgram();
    }
}

}  // namespace merlanto
