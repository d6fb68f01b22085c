#include "console/mouse.h"

#include "console/terminal.h"

namespace merlanto {

namespace {

constexpr int kCentreColumn = 40;
constexpr int kCentreRow = 12;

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
};

MouseState state;

// The latest report, as far as it is newer than the reset. A press the menus have not looked
// at yet stands where it was made, with the button down, until mouseLeftDown has reported it.
MouseReport query() {
    state.terminal->takePendingInput();
    MouseReport report = state.terminal->mouse();
    if (report.serial != state.seenSerial) {
        state.seenSerial = report.serial;
        state.column = report.column;
        state.row = report.row;
    }
    if (report.presses != state.seenPresses) {
        report.column = report.pressColumn;
        report.row = report.pressRow;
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
    state.seenPresses = report.presses;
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
