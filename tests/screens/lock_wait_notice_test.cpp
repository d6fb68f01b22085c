// The counter's watcher of lock waits: asleep until the lock comes, the notice only after a
// second, on the cursor's row and inside the window, the screen exactly as it was once the lock
// came, and Ctrl+C or a request to end acted on while the wait goes on.
#include "screens/lock_wait_notice.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <optional>
#include <string>

#include "base/program_end.h"
#include "console/console.h"
#include "support/screen_text.h"
#include "support/scripted_terminal.h"

namespace merlanto {
namespace {

using namespace std::chrono_literals;
using test::rowText;

// The descriptor of a lock's wait, readable once the lock came: here when the other counter lets
// go, which it does as soon as the program shows that it waits. The screen with the notice, and
// how long the wait had lasted then, are kept.
class LockComingTerminal : public test::ScriptedTerminal {
  public:
    LockComingTerminal() {
        if (::pipe2(ends_, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
    }
    ~LockComingTerminal() override {
        ::close(ends_[0]);
        ::close(ends_[1]);
    }
    LockComingTerminal(const LockComingTerminal&) = delete;
    LockComingTerminal& operator=(const LockComingTerminal&) = delete;

    int lockCame() const { return ends_[0]; }
    void letGo() { EXPECT_EQ(::write(ends_[1], "x", 1), 1); }

    void present(const Screen& screen) override {
        ScriptedTerminal::present(screen);
        // As much of the notice as the narrowest window below shows.
        const std::string_view notice = OTHER_COUNTER_WAIT_NOTICE.substr(0, 15);
        if (!withNotice && test::screenText(screen).find(notice) != std::string::npos) {
            withNotice = screen;
            noticeAfter = waitedOutside();
            letGo();
        }
    }

    std::optional<Screen> withNotice;
    std::chrono::milliseconds noticeAfter{0};

  private:
    int ends_[2] = {-1, -1};
};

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

    void expectAsBefore(const Screen& before) {
        const Screen& after = terminal.presented();
        EXPECT_EQ(test::screenText(after), test::screenText(before));
        EXPECT_EQ(after.cursorScreenColumn(), before.cursorScreenColumn());
        EXPECT_EQ(after.cursorScreenRow(), before.cursorScreenRow());
        EXPECT_EQ(after.attribute(), before.attribute());
        EXPECT_EQ(after.window().left, before.window().left);
        EXPECT_EQ(after.window().bottom, before.window().bottom);
    }

    LockComingTerminal terminal;
    Console console{terminal};
    LockWaitNotice notice{console};
};

TEST_F(LockWaitNoticeTest, ShowsAfterASecondOnTheCursorsRowAndGoesWithTheWait) {
    const Screen before = console.screen();
    notice.waitForLock(terminal.lockCame());
    ASSERT_TRUE(terminal.withNotice);
    EXPECT_EQ(terminal.noticeAfter, kWaitBeforeTheNotice);
    EXPECT_EQ(rowText(*terminal.withNotice, 7, 2, 40), " Esperando a otro mostrador            ");
    EXPECT_EQ(terminal.withNotice->cell(3, 7).attribute, attributeOf(10, 0));
    expectAsBefore(before);
    // What the command writes next goes where it would have gone.
    console.writeText("x");
    EXPECT_EQ(console.screen().cell(2, 7).character, 'x');
}

TEST_F(LockWaitNoticeTest, ALockThatComesWithinTheSecondChangesNothing) {
    const Screen before = console.screen();
    terminal.letGo();
    notice.waitForLock(terminal.lockCame());
    EXPECT_FALSE(terminal.withNotice);
    EXPECT_EQ(terminal.waitedOutside(), 0ms);
    expectAsBefore(before);
}

// On the window's last row and in a narrow window, the notice neither scrolls nor wraps.
TEST_F(LockWaitNoticeTest, TheNoticeStaysInsideItsRowOfTheWindow) {
    console.setWindow(60, 20, 75, 21);
    console.moveCursor(5, 2);
    const Screen before = console.screen();
    notice.waitForLock(terminal.lockCame());
    ASSERT_TRUE(terminal.withNotice);
    EXPECT_EQ(rowText(*terminal.withNotice, 21, 60, 76), " Esperando a ot  ");
    EXPECT_EQ(rowText(*terminal.withNotice, 20, 60, 75), rowText(before, 20, 60, 75));
    expectAsBefore(before);
}

TEST_F(LockWaitNoticeTest, BreakAndRequestsToEndAreActedOnWhileWaiting) {
    terminal.signalBreakNow();
    EXPECT_THROW(notice.waitForLock(terminal.lockCame()), Break);

    LockComingTerminal other;
    Console otherConsole(other);
    LockWaitNotice otherNotice(otherConsole);
    other.signalTerminationNow(SIGHUP);
    try {
        otherNotice.waitForLock(other.lockCame());
        FAIL() << "the wait went on";
    } catch (const Terminated& terminated) {
        EXPECT_EQ(terminated.signal, SIGHUP);
    }
    EXPECT_FALSE(other.withNotice);
}

}  // namespace
}  // namespace merlanto
