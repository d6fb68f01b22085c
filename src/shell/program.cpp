#include "shell/program.h"

#include "base/program_end.h"
#include "console/colours.h"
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

void drawFirstScreen(Console& console) {
    drawScreenFrame(console);
    drawPlainBackdrop(console);
    drawBackdrop(console);
    console.setTextColor(LIGHT_GREEN);
}

// Polls the title test and the keyboard until a menu is to be opened; the menu state then
// names it.
void waitOnMenuBar(CounterSession& counter) {
    for (;;) {
        startMenuPollCycle(counter);
        hitTestMenuTitles(counter);
        if (counter.menu.mouseHit == hit::title) return;
        if (!counter.console.keyWaiting()) continue;
        switch (counter.console.waitKey()) {
            case scan::altE:
                leaveProgram(counter);
            case scan::altN:
                selectMenu(counter.menu, 0);
                return;
            case scan::altS:
                selectMenu(counter.menu, 1);
                return;
            case scan::altL:
                selectMenu(counter.menu, 2);
                return;
            case scan::altC:
                selectMenu(counter.menu, 3);
                return;
            case scan::altA:
                selectMenu(counter.menu, 4);
                return;
            default:
                break;
        }
    }
}

void openPullDown(CounterSession& counter) {
    counter.mouse.hide();
    drawBackdrop(counter.console);
    highlightMenuTitle(counter);
    drawPullDown(counter);
    counter.mouse.show();
    counter.menu.lastKey = 0;
}

void closePullDown(CounterSession& counter) {
    if (counter.menu.lastKey == scan::altE) leaveProgram(counter);
    counter.mouse.hide();
    drawBackdrop(counter.console);
    drawMenuBar(counter.console);
    counter.mouse.reset();
    counter.mouse.show();
}

void switchMenu(MenuState& menu, int step) {
    selectMenu(menu, (menu.currentMenu + kMenuCount + step) % kMenuCount);
}

// From opening a pull-down to closing it, by Esc or after the chosen command.
void runPullDown(CounterSession& counter) {
    MenuState& menu = counter.menu;
    openPullDown(counter);
    for (;;) {
        pollPullDown(counter);
        if (menu.mouseHit == hit::title) {
            openPullDown(counter);
        } else if (menu.mouseHit == hit::item || menu.lastKey == keys::enter) {
            runChosenEntry(counter);
            closePullDown(counter);
            return;
        } else if (menu.lastKey == keys::escape) {
            closePullDown(counter);
            return;
        } else if (menu.lastKey == scan::left || menu.lastKey == scan::right) {
            switchMenu(menu, menu.lastKey == scan::left ? -1 : 1);
            openPullDown(counter);
        }
    }
}

}  // namespace

void leaveProgram(CounterSession& counter) {
    counter.mouse.reset();
    counter.console.setTextColor(WHITE);
    counter.console.clearWindow();
    counter.console.presentScreen();
    throw ProgramExit{0};
}

void runProgram(CounterSession& counter) {
    Console& console = counter.console;
    ensureRecordFiles();
    drawFirstScreen(console);
    if (!recordLocksWork(&counter.lockWaits)) {
        showWorkingWithoutLocks(console);
        drawFirstScreen(console);
    }
    if (!historyIsKept()) {
        showHistoryNotKept(console);
        drawFirstScreen(console);
    }
    counter.mouse.reset();
    counter.mouse.show();
    for (;;) {
        waitOnMenuBar(counter);
        runPullDown(counter);
    }
}

void runProgram(Terminal& terminal) {
    Console console(terminal);
    Mouse mouse(terminal);
    CounterSession counter(console, mouse);
    runProgram(counter);
}

}  // namespace merlanto
