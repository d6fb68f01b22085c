#include "console/mouse.h"

#include <optional>

#include "console/terminal.h"

namespace merlanto {

namespace {

constexpr int kCentreColumn = 40;
constexpr int kCentreRow = 12;

struct PointerCell {
    int column = 0;
    int row = 0;
};

// Like a mouse driver: the pointer stays where the reset put it until the device reports again.
struct MouseState {
    Terminal* terminal = nullptr;
    std::uint8_t present = 0;
    std::uint16_t buttons = 0;
    int showCounter = -1;
    int column = kCentreColumn;
    int row = kCentreRow;
    std::uint64_t seenSerial = 0;
    std::uint64_t seenPresses = 0;
    // The press the current poll cycle has looked at and not yet reported through
    // mouseLeftDown: until then it stands where it was made, with the button down.
    std::optional<PointerCell> press = std::nullopt;
};

MouseState state;

// The latest report read, as far as it is newer than the reset, with the press of this cycle.
MouseReport query() {
    MouseReport report = state.terminal->mouse();
    if (report.serial != state.seenSerial) {
        state.seenSerial = report.serial;
        state.column = report.column;
        state.row = report.row;
    }
    if (report.presses != state.seenPresses) {
        state.seenPresses = report.presses;
        state.press = PointerCell{report.pressColumn, report.pressRow};
    }
    if (state.press) {
        report.column = state.press->column;
        report.row = state.press->row;
        report.leftDown = true;
        return report;
    }
    report.column = state.column;
    report.row = state.row;
    return report;
}

}  // namespace

void startMouse(Terminal& terminal) {
    state = MouseState{&terminal};
}

// Forgets the presses already read; reports still on their way count as new.
void mouseReset() {
    const int buttons = state.terminal->mouseButtons();
    if (buttons > 0) {
        state.present = 1;
        state.buttons = static_cast<std::uint16_t>(buttons);
    }
    state.showCounter = -1;
    state.column = kCentreColumn;
    state.row = kCentreRow;
    const MouseReport report = state.terminal->mouse();
    state.seenSerial = report.serial;
    state.seenPresses = report.presses;
    state.press.reset();
}

// The input is read once here, not at each test: every test of one cycle sees the same reports,
// so a press that arrives meanwhile is offered to the whole of the next cycle.
void startMousePollCycle() {
    state.press.reset();
    state.terminal->takePendingInput();
}

void mouseShow() {
    if (state.showCounter < 0) ++state.showCounter;
}

void mouseHide() {
    --state.showCounter;
}

int mouseColumn() {
    return query().column;
}
int mouseRow() {
    return query().row;
}
int mouseLeftDown() {
    const MouseReport report = query();
    state.press.reset();
    return report.leftDown ? 1 : 0;
}

std::uint8_t mousePresent() {
    return state.present;
}
std::uint16_t mouseButtons() {
    return state.buttons;
}
int mouseShowCounter() {
    return state.showCounter;
}
bool mousePointerVisible() {
    return state.showCounter == 0;
}

}  // namespace merlanto
