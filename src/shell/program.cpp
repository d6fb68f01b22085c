#include "shell/program.h"

#include "base/program_end.h"
#include "console/colours.h"
#include "console/pc_keys.h"
#include "screens/counter_notices.h"
#include "screens/drawing.h"
#include "screens/screen_frame.h"
#include "shell/menu_drawing.h"
#include "shell/menu_mouse.h"
#include "shell/menu_table.h"
#include "shell/pull_down.h"
#include "store/file_steps.h"
#include "store/history_log.h"

namespace merlanto {

namespace {

// The menu bar's keys arrive as Alt with a letter: the titles' hot letters (menuOpenedBy) and
// Alt+E, which leaves. Each also arrives from the ordinary key with the same byte (Ctrl+R is
// Alt+E), and in an open pull-down capital K and M are Left and Right.

void drawFirstScreen(Console& console) {
    drawScreenFrame(console);
    drawPlainBackdrop(console);
    drawBackdrop(console);
    console.setTextColor(LIGHT_GREEN);
}

// Polls the title test and the keyboard until a menu is to be opened; the menu state then
// names it.
void waitOnMenuBar(CounterSession& counter, MenuState& menu) {
    for (;;) {
        startMenuPollCycle(counter.mouse, menu);
        hitTestMenuTitles(counter.mouse, menu);
        if (menu.mouseHit == MenuHit::title) return;
        if (!counter.console.keyWaiting()) continue;
        const std::uint8_t key = counter.console.waitKey();
        if (key == scan::altE) leaveProgram(counter);
        if (const std::optional<int> opened = menuOpenedBy(key)) {
            selectMenu(menu, *opened);
            return;
        }
    }
}

void openPullDown(CounterSession& counter, MenuState& menu) {
    counter.mouse.hide();
    drawBackdrop(counter.console);
    highlightMenuTitle(counter.console, menu);
    drawPullDown(counter.console, menu);
    counter.mouse.show();
    menu.lastKey = 0;
}

void closePullDown(CounterSession& counter, const MenuState& menu) {
    if (menu.lastKey == scan::altE) leaveProgram(counter);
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
void runPullDown(CounterSession& counter, MenuState& menu) {
    openPullDown(counter, menu);
    for (;;) {
        pollPullDown(counter, menu);
        if (menu.mouseHit == MenuHit::title) {
            openPullDown(counter, menu);
        } else if (menu.mouseHit == MenuHit::item || menu.lastKey == keys::enter) {
            runChosenEntry(counter, menu);
            closePullDown(counter, menu);
            return;
        } else if (menu.lastKey == keys::escape) {
            closePullDown(counter, menu);
            return;
        } else if (menu.lastKey == scan::left || menu.lastKey == scan::right) {
            switchMenu(menu, menu.lastKey == scan::left ? -1 : 1);
            openPullDown(counter, menu);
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

void runProgram(CounterSession& counter, MenuState& menu) {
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
        waitOnMenuBar(counter, menu);
        runPullDown(counter, menu);
    }
}

void runProgram(Terminal& terminal) {
    Console console(terminal);
    Mouse mouse(terminal);
    CounterSession counter(console, mouse);
    MenuState menu;
    runProgram(counter, menu);
}

}  // namespace merlanto
