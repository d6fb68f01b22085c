// How long the console lets the terminal sleep: until input on an idle menu or question, short
// slices while the left button is held, and one quick look after a report came in mid-cycle.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "console/console.h"
#include "support/scripted_terminal.h"

namespace merlanto {
namespace {

using std::chrono::milliseconds;

// The scripted terminal, with every wait the console asked of it.
class WaitRecordingTerminal : public test::ScriptedTerminal {
  public:
    std::optional<KeyInput> pollInput(milliseconds maxWait) override {
        waits.push_back(maxWait);
        return ScriptedTerminal::pollInput(maxWait);
    }
    std::vector<milliseconds> waits;
};

TEST(KeyWaits, AnIdleKeyTestSleepsUntilInput) {
    WaitRecordingTerminal terminal;
    Console console(terminal);
    terminal.byte('a');
    EXPECT_TRUE(console.keyWaiting());
    EXPECT_EQ(terminal.waits, std::vector<milliseconds>{untilInput});
}

TEST(KeyWaits, AKeyReadSleepsUntilInput) {
    WaitRecordingTerminal terminal;
    Console console(terminal);
    terminal.mouseMove(3, 3).byte('a');
    EXPECT_EQ(console.waitKey(), 'a');
    EXPECT_EQ(terminal.waits, (std::vector<milliseconds>{untilInput, untilInput}));
}

TEST(KeyWaits, WhileTheButtonIsHeldTheCyclesGoOn) {
    WaitRecordingTerminal terminal;
    Console console(terminal);
    terminal.mouseMove(5, 1).mousePress().byte('x').mouseRelease().byte('y').byte('z');
    for (int i = 0; i < 6; ++i) {
        if (console.keyWaiting()) console.waitKey();
    }
    // move; press (a report since the last test); held: x; held: release; after it: y; z.
    const std::vector<milliseconds> expected = {untilInput,      milliseconds(0), milliseconds(8),
                                                milliseconds(8), milliseconds(0), untilInput};
    EXPECT_EQ(terminal.waits, expected);
}

}  // namespace
}  // namespace merlanto
