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
    std::optional<KeyInput> pollInput(std::chrono::milliseconds) override { return {}; }
    void takePendingInput() override {
        if (reads_ < batches_.size()) {
            for (const MouseReport& report : batches_[reads_])
                mouse_ = report;
        }
        ++reads_;
    }
    bool waitForReadable(int, std::chrono::milliseconds) override { return true; }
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
bool pressedAt(Mouse& mouse, int column) {
    return mouse.column() == column && mouse.leftDown() == 1;
}

// Lets the console take the pending mouse steps of the script.
void takeMouseSteps(Console& console, int steps) {
    for (int i = 0; i < steps; ++i)
        console.keyWaiting();
}

TEST(Mouse, ResetFindsTheDeviceHidesAndCentresThePointer) {
    ScriptedTerminal terminal;
    Console console(terminal);
    Mouse mouse(terminal);
    EXPECT_EQ(mouse.present(), 0);
    mouse.reset();
    EXPECT_EQ(mouse.present(), 1);
    EXPECT_EQ(mouse.buttons(), 2);
    EXPECT_FALSE(mouse.pointerVisible());
    EXPECT_EQ(mouse.column(), 40);
    EXPECT_EQ(mouse.row(), 12);
    mouse.show();
    EXPECT_TRUE(mouse.pointerVisible());
}

TEST(Mouse, ShowCounterNeverRisesAboveVisible) {
    ScriptedTerminal terminal;
    Console console(terminal);
    Mouse mouse(terminal);
    mouse.reset();
    mouse.show();
    mouse.hide();
    mouse.hide();
    mouse.show();
    EXPECT_FALSE(mouse.pointerVisible());
    EXPECT_EQ(mouse.showCounter(), -1);
    mouse.reset();
    mouse.show();
    mouse.show();
    EXPECT_TRUE(mouse.pointerVisible());
    EXPECT_EQ(mouse.showCounter(), 0);
}

TEST(Mouse, ReportsGiveTheCellAndTheLeftButton) {
    ScriptedTerminal terminal;
    Console console(terminal);
    Mouse mouse(terminal);
    mouse.reset();
    terminal.mouseMove(79, 24).mousePress().mouseMove(4, 1).mouseRelease();
    takeMouseSteps(console, 2);
    EXPECT_EQ(mouse.column(), 79);
    EXPECT_EQ(mouse.row(), 24);
    EXPECT_EQ(mouse.leftDown(), 1);
    takeMouseSteps(console, 1);
    EXPECT_EQ(mouse.column(), 4);
    EXPECT_EQ(mouse.row(), 1);
    EXPECT_EQ(mouse.leftDown(), 1);
    takeMouseSteps(console, 1);
    EXPECT_EQ(mouse.leftDown(), 0);
}

TEST(Mouse, ResetCentresThePointerUntilTheDeviceReportsAgain) {
    ScriptedTerminal terminal;
    Console console(terminal);
    Mouse mouse(terminal);
    terminal.mouseMove(3, 4).mouseMove(5, 6);
    takeMouseSteps(console, 1);
    EXPECT_EQ(mouse.column(), 3);
    mouse.reset();
    EXPECT_EQ(mouse.column(), 40);
    EXPECT_EQ(mouse.row(), 12);
    takeMouseSteps(console, 1);
    EXPECT_EQ(mouse.column(), 5);
    EXPECT_EQ(mouse.row(), 6);
}

TEST(Mouse, AClickBetweenTwoLooksIsSeenOnceWhereItWasMade) {
    ScriptedTerminal terminal;
    Console console(terminal);
    Mouse mouse(terminal);
    mouse.reset();
    terminal.mouseMove(5, 1).mousePress().mouseMove(30, 9).mouseRelease();
    takeMouseSteps(console, 4);
    EXPECT_EQ(mouse.column(), 5);
    EXPECT_EQ(mouse.row(), 1);
    EXPECT_EQ(mouse.leftDown(), 1);
    EXPECT_EQ(mouse.column(), 30);
    EXPECT_EQ(mouse.row(), 9);
    EXPECT_EQ(mouse.leftDown(), 0);
}

// A quick click that arrives while one cycle's tests run must not be taken by the test that
// happens to look next and then forgotten with that cycle: the next cycle offers it to every test.
TEST(Mouse, AClickThatArrivesDuringACycleIsOfferedToEveryTestOfTheNext) {
    const MouseReport press{30, 1, true, 1, 1, 30, 1};
    const MouseReport release{30, 1, false, 2, 1, 30, 1};
    ReportingTerminal terminal({{}, {press, release}});
    Mouse mouse(terminal);
    mouse.reset();
    mouse.startPollCycle();
    EXPECT_FALSE(pressedAt(mouse, 30));
    EXPECT_FALSE(pressedAt(mouse, 5));
    mouse.startPollCycle();
    EXPECT_TRUE(pressedAt(mouse, 30));
    EXPECT_FALSE(pressedAt(mouse, 5));
    mouse.startPollCycle();
    EXPECT_FALSE(pressedAt(mouse, 30));
}

TEST(Mouse, ResetForgetsAClickAlreadyRead) {
    ScriptedTerminal terminal;
    Console console(terminal);
    Mouse mouse(terminal);
    terminal.mouseMove(5, 1).mousePress().mouseRelease();
    takeMouseSteps(console, 3);
    mouse.reset();
    EXPECT_EQ(mouse.leftDown(), 0);
}

TEST(Mouse, WithoutADeviceTheButtonIsAlwaysUp) {
    ScriptedTerminal terminal;
    terminal.setMouseButtons(0);
    Console console(terminal);
    Mouse mouse(terminal);
    mouse.reset();
    EXPECT_EQ(mouse.present(), 0);
    EXPECT_EQ(mouse.leftDown(), 0);
    mouse.show();
    EXPECT_EQ(mouse.leftDown(), 0);
}

}  // namespace
}  // namespace merlanto
