#include "shell/program.h"

#include "console/colours.h"
#include "console/console.h"
#include "screens/drawing.h"
#include "console/mouse.h"
#include "base/program_end.h"
#include "shell/dispatch_table.h"
#include "shell/menu_drawing.h"
#include "shell/menu_mouse.h"
#include "shell/menu_state.h"
#include "shell/pull_down.h"
#include "screens/screen_frame.h"
#include "store/file_steps.h"

namespace merlanto {

namespace {

// Key bytes of the menu bar; each also arrives from the ordinary key with the same byte.
constexpr std::uint8_t kAltE = 18;  // Ctrl+R
constexpr std::uint8_t kAltN = 49;  // the digit 1
constexpr std::uint8_t kAltS = 31;
constexpr std::uint8_t kAltL = 38;  // the ampersand
constexpr std::uint8_t kAltC = 46;  // the full stop
constexpr std::uint8_t kAltA = 30;

// Key bytes of an open pull-down.
constexpr std::uint8_t kEnter = 13;
constexpr std::uint8_t kEscape = 27;
constexpr std::uint8_t kLeft = 75;   // also capital K
constexpr std::uint8_t kRight = 77;  // also capital M

void drawFirstScreen() {
    drawScreenFrame();
    drawPlainBackdrop();
    drawBackdrop();
    setTextColor(LIGHT_GREEN);
}

// Polls the title test and the keyboard until a menu is to be opened; the menu state then
// names it.
void waitOnMenuBar() {
    for (;;) {
        menu.mouseHit = 0;
        hitTestMenuTitles();
        if (menu.mouseHit == 1) return;
        if (!keyWaiting()) continue;
        switch (waitKey()) {
            case kAltE:
                leaveProgram();
            case kAltN:
                selectMenu(0);
                return;
            case kAltS:
                selectMenu(1);
                return;
            case kAltL:
                selectMenu(2);
                return;
            case kAltC:
                selectMenu(3);
                return;
            case kAltA:
                selectMenu(4);
                return;
            default:
                break;
        }
    }
}

void openPullDown() {
    mouseHide();
    drawBackdrop();
    highlightMenuTitle();
    drawPullDown();
    mouseShow();
    menu.lastKey = 0;
}

void closePullDown() {
    if (menu.lastKey == kAltE) leaveProgram();
    mouseHide();
    drawBackdrop();
    drawMenuBar();
    mouseReset();
    mouseShow();
}

void switchMenu(int step) {
    selectMenu((menu.currentMenu + kMenuCount + step) % kMenuCount);
}

// From opening a pull-down to closing it, by Esc or after the chosen command.
void runPullDown() {
    openPullDown();
    for (;;) {
        pollPullDown();
        if (menu.mouseHit == 1) {
            openPullDown();
        } else if (menu.mouseHit == 2 || menu.lastKey == kEnter) {
            runChosenEntry();
            closePullDown();
            return;
        } else if (menu.lastKey == kEscape) {
            closePullDown();
            return;
        } else if (menu.lastKey == kLeft || menu.lastKey == kRight) {
            switchMenu(menu.lastKey == kLeft ? -1 : 1);
            openPullDown();
        }
    }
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
    ensureRecordFiles();
    drawFirstScreen();
    mouseReset();
    mouseShow();
    for (;;) {
        waitOnMenuBar();
        runPullDown();
    }
}

}  // namespace merlanto
