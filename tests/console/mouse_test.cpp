// The mouse layer: pointer cells, the left button, the show counter and life without a device.
#include <gtest/gtest.h>

#include "console/console.h"
#include "console/mouse.h"
#include "support/scripted_terminal.h"

namespace merlanto {
namespace {

using test::ScriptedTerminal;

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
