// The counter's watcher of lock waits: the notice only after a second, on the cursor's row and
// inside the window, the screen exactly as it was once the lock came, and Ctrl+C or a request
// to end acted on while the wait goes on.
#include "screens/lock_wait_notice.h"

#include <gtest/gtest.h>

#include <csignal>

#include "base/program_end.h"
#include "console/console.h"
#include "support/screen_text.h"
#include "support/scripted_terminal.h"

namespace merlanto {
namespace {

using namespace std::chrono_literals;
using test::rowText;

class LockWaitNoticeTest : public ::testing::Test {
  protected:
    // A command's window with an answer in it, the cursor on the row after, as at a file step.
    void SetUp() override {
        console.setWindow(2, 5, 40, 17);
        console.setTextColor(10);
        console.writeText(" Escriba el codigo: ");
        console.endLine();
        console.writeText("7");
        console.endLine();
        console.presentScreen();
    }

    test::ScriptedTerminal terminal;
    Console console{terminal};
    LockWaitNotice notice{console};
};

TEST_F(LockWaitNoticeTest, ShowsAfterASecondOnTheCursorsRowAndGoesWithTheWait) {
    const Screen before = console.screen();
    notice.stillWaiting(0ms);
    notice.stillWaiting(1000ms);
    EXPECT_EQ(test::screenText(terminal.presented()), test::screenText(before));
    notice.stillWaiting(1020ms);
    EXPECT_EQ(rowText(terminal.presented(), 7, 2, 40), " Esperando a otro mostrador            ");
    EXPECT_EQ(terminal.presented().cell(3, 7).attribute, attributeOf(10, 0));
    notice.stillWaiting(5000ms);  // shown once, not written again
    notice.waitEnded();
    const Screen& after = terminal.presented();
    EXPECT_EQ(test::screenText(after), test::screenText(before));
    EXPECT_EQ(after.cursorScreenColumn(), before.cursorScreenColumn());
    EXPECT_EQ(after.cursorScreenRow(), before.cursorScreenRow());
    EXPECT_EQ(after.attribute(), before.attribute());
    EXPECT_EQ(after.window().left, 2);
    EXPECT_EQ(after.window().bottom, 17);
    // What the command writes next goes where it would have gone.
    console.writeText("x");
    EXPECT_EQ(console.screen().cell(2, 7).character, 'x');
}

TEST_F(LockWaitNoticeTest, AShortWaitChangesNothing) {
    const Screen before = console.screen();
    notice.stillWaiting(0ms);
    notice.stillWaiting(500ms);
    notice.waitEnded();
    EXPECT_EQ(test::screenText(console.screen()), test::screenText(before));
}

// On the window's last row and in a narrow window, the notice neither scrolls nor wraps.
TEST_F(LockWaitNoticeTest, TheNoticeStaysInsideItsRowOfTheWindow) {
    console.setWindow(60, 20, 75, 21);
    console.moveCursor(5, 2);
    const Screen before = console.screen();
    notice.stillWaiting(1500ms);
    EXPECT_EQ(rowText(terminal.presented(), 21, 60, 76), " Esperando a ot  ");
    EXPECT_EQ(rowText(terminal.presented(), 20, 60, 75), rowText(before, 20, 60, 75));
    notice.waitEnded();
    EXPECT_EQ(test::screenText(console.screen()), test::screenText(before));
}

TEST_F(LockWaitNoticeTest, BreakAndRequestsToEndAreActedOnWhileWaiting) {
    terminal.signalBreakNow();
    EXPECT_THROW(notice.stillWaiting(20ms), Break);

    test::ScriptedTerminal other;
    Console otherConsole(other);
    LockWaitNotice otherNotice(otherConsole);
    other.signalTerminationNow(SIGHUP);
    try {
        otherNotice.stillWaiting(1500ms);
        FAIL() << "the wait went on";
    } catch (const Terminated& terminated) {
        EXPECT_EQ(terminated.signal, SIGHUP);
    }
}

}  // namespace
}  // namespace merlanto
