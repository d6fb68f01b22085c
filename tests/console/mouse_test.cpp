// The mouse layer: pointer cells, the left button, the show counter and life without a device.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/mouse.h"
#include "console/terminal.h"
#include "support/scripted_terminal.h"

namespace merlanto {
namespace {

using test::ScriptedTerminal;

// A pointer that reports while the program runs: each read of the pending input brings the next
// batch of reports, as the real terminal's reads bring what arrived since the last one.
class ReportingTerminal : public Terminal {
  public:
    explicit ReportingTerminal(std::vector<std::vector<MouseReport>> batches)
        : batches_(std::move(batches)) {}

    void present(const Screen&) override {}
    std::optional<std::uint8_t> pollByte(std::chrono::milliseconds) override { return {}; }
    void takePendingInput() override {
        if (reads_ < batches_.size()) {
            for (const MouseReport& report : batches_[reads_])
                mouse_ = report;
        }
        ++reads_;
    }
    MouseReport mouse() override { return mouse_; }
    int mouseButtons() override { return 2; }
    Interrupt pendingInterrupt() override { return {}; }
    CalendarTime localTime() override { return {}; }
    void sleepFor(std::chrono::milliseconds) override {}
    void bell() override {}
    ChildOutcome runChild(const std::vector<std::string>&) override { return {}; }

  private:
    std::vector<std::vector<MouseReport>> batches_;
    std::size_t reads_ = 0;
    MouseReport mouse_;
};

// A hit test as the menus make it: the pointer's column, then the left button.
bool pressedAt(int column) {
    return mouseColumn() == column && mouseLeftDown() == 1;
}

// Lets the console take the pending mouse steps of the script.
void takeMouseSteps(ScriptedTerminal& terminal, int steps) {
    for (int i = 0; i < steps; ++i)
        keyWaiting();
    (void)terminal;
}

TEST(Mouse, ResetFindsTheDeviceHidesAndCentresThePointer) {
    ScriptedTerminal terminal;
    startConsole(terminal);
    EXPECT_EQ(mousePresent(), 0);
    mouseReset();
    EXPECT_EQ(mousePresent(), 1);
    EXPECT_EQ(mouseButtons(), 2);
    EXPECT_FALSE(mousePointerVisible());
    EXPECT_EQ(mouseColumn(), 40);
    EXPECT_EQ(mouseRow(), 12);
    mouseShow();
    EXPECT_TRUE(mousePointerVisible());
}

TEST(Mouse, ShowCounterNeverRisesAboveVisible) {
    ScriptedTerminal terminal;
    startConsole(terminal);
    mouseReset();
    mouseShow();
    mouseHide();
    mouseHide();
    mouseShow();
    EXPECT_FALSE(mousePointerVisible());
    EXPECT_EQ(mouseShowCounter(), -1);
    mouseReset();
    mouseShow();
    mouseShow();
    EXPECT_TRUE(mousePointerVisible());
    EXPECT_EQ(mouseShowCounter(), 0);
}

TEST(Mouse, ReportsGiveTheCellAndTheLeftButton) {
    ScriptedTerminal terminal;
    startConsole(terminal);
    mouseReset();
    terminal.mouseMove(79, 24).mousePress().mouseMove(4, 1).mouseRelease();
    takeMouseSteps(terminal, 2);
    EXPECT_EQ(mouseColumn(), 79);
    EXPECT_EQ(mouseRow(), 24);
    EXPECT_EQ(mouseLeftDown(), 1);
    takeMouseSteps(terminal, 1);
    EXPECT_EQ(mouseColumn(), 4);
    EXPECT_EQ(mouseRow(), 1);
    EXPECT_EQ(mouseLeftDown(), 1);
    takeMouseSteps(terminal, 1);
    EXPECT_EQ(mouseLeftDown(), 0);
}

TEST(Mouse, ResetCentresThePointerUntilTheDeviceReportsAgain) {
    ScriptedTerminal terminal;
    startConsole(terminal);
    terminal.mouseMove(3, 4).mouseMove(5, 6);
    takeMouseSteps(terminal, 1);
    EXPECT_EQ(mouseColumn(), 3);
    mouseReset();
    EXPECT_EQ(mouseColumn(), 40);
    EXPECT_EQ(mouseRow(), 12);
    takeMouseSteps(terminal, 1);
    EXPECT_EQ(mouseColumn(), 5);
    EXPECT_EQ(mouseRow(), 6);
}

TEST(Mouse, AClickBetweenTwoLooksIsSeenOnceWhereItWasMade) {
    ScriptedTerminal terminal;
    startConsole(terminal);
    mouseReset();
    terminal.mouseMove(5, 1).mousePress().mouseMove(30, 9).mouseRelease();
    takeMouseSteps(terminal, 4);
    EXPECT_EQ(mouseColumn(), 5);
    EXPECT_EQ(mouseRow(), 1);
    EXPECT_EQ(mouseLeftDown(), 1);
    EXPECT_EQ(mouseColumn(), 30);
    EXPECT_EQ(mouseRow(), 9);
    EXPECT_EQ(mouseLeftDown(), 0);
}

// A quick click that arrives while one cycle's tests run must not be taken by the test that
// happens to look next and then forgotten with that cycle: the next cycle offers it to every test.
TEST(Mouse, AClickThatArrivesDuringACycleIsOfferedToEveryTestOfTheNext) {
    const MouseReport press{30, 1, true, 1, 1, 30, 1};
    const MouseReport release{30, 1, false, 2, 1, 30, 1};
    ReportingTerminal terminal({{}, {press, release}});
    startMouse(terminal);
    mouseReset();
    startMousePollCycle();
    EXPECT_FALSE(pressedAt(30));
    EXPECT_FALSE(pressedAt(5));
    startMousePollCycle();
    EXPECT_TRUE(pressedAt(30));
    EXPECT_FALSE(pressedAt(5));
    startMousePollCycle();
    EXPECT_FALSE(pressedAt(30));
}

TEST(Mouse, ResetForgetsAClickAlreadyRead) {
    ScriptedTerminal terminal;
    startConsole(terminal);
    terminal.mouseMove(5, 1).mousePress().mouseRelease();
    takeMouseSteps(terminal, 3);
    mouseReset();
    EXPECT_EQ(mouseLeftDown(), 0);
}

TEST(Mouse, WithoutADeviceTheButtonIsAlwaysUp) {
    ScriptedTerminal terminal;
    terminal.setMouseButtons(0);
    startConsole(terminal);
    mouseReset();
    EXPECT_EQ(mousePresent(), 0);
    EXPECT_EQ(mouseLeftDown(), 0);
    mouseShow();
    EXPECT_EQ(mouseLeftDown(), 0);
}

}  // namespace
}  // namespace merlanto
