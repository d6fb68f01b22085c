#include "shell/program.h"

#include "base/program_end.h"
#include "console/colours.h"
#include "console/console.h"
#include "console/mouse.h"
#include "console/pc_keys.h"
#include "screens/counter_notices.h"
#include "screens/drawing.h"
#include "screens/screen_frame.h"
#include "shell/menu_drawing.h"
#include "shell/menu_mouse.h"
#include "shell/menu_state.h"
#include "shell/menu_table.h"
#include "shell/pull_down.h"
#include "store/file_steps.h"
#include "store/history_log.h"

namespace merlanto {

namespace {

// The menu bar's keys arrive as Alt with a letter; each also arrives from the ordinary key with
// the same byte (Ctrl+R is Alt+E, the digit 1 Alt+N, the ampersand Alt+L, the full stop Alt+C),
// and in an open pull-down capital K and M are Left and Right.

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
        startMenuPollCycle();
        hitTestMenuTitles();
        if (menu.mouseHit == hit::title) return;
        if (!keyWaiting()) continue;
        switch (waitKey()) {
            case scan::altE:
                leaveProgram();
            case scan::altN:
                selectMenu(0);
                return;
            case scan::altS:
                selectMenu(1);
                return;
            case scan::altL:
                selectMenu(2);
                return;
            case scan::altC:
                selectMenu(3);
                return;
            case scan::altA:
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
    if (menu.lastKey == scan::altE) leaveProgram();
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
        if (menu.mouseHit == hit::title) {
            openPullDown();
        } else if (menu.mouseHit == hit::item || menu.lastKey == keys::enter) {
            runChosenEntry();
            closePullDown();
            return;
        } else if (menu.lastKey == keys::escape) {
            closePullDown();
            return;
        } else if (menu.lastKey == scan::left || menu.lastKey == scan::right) {
            switchMenu(menu.lastKey == scan::left ? -1 : 1);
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
    if (!recordLocksWork()) {
        showWorkingWithoutLocks();
        drawFirstScreen();
    }
    if (!historyIsKept()) {
        showHistoryNotKept();
        drawFirstScreen();
    }
    mouseReset();
    mouseShow();
    for (;;) {
        waitOnMenuBar();
        runPullDown();
    }
}

}  // namespace merlanto
