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
};

MouseState state;

// The latest report, as far as it is newer than the reset.
MouseReport query() {
    MouseReport report = state.terminal->mouse();
    if (report.serial != state.seenSerial) {
        state.seenSerial = report.serial;
        state.column = report.column;
        state.row = report.row;
    }
    report.column = state.column;
    report.row = state.row;
    return report;
}

}  // namespace

void startMouse(Terminal& terminal) {
    state = MouseState{&terminal};
}

void mouseReset() {
    const int buttons = state.terminal->mouseButtons();
    if (buttons > 0) {
        state.present = 1;
        state.buttons = static_cast<std::uint16_t>(buttons);
    }
    state.showCounter = -1;
    state.column = kCentreColumn;
    state.row = kCentreRow;
    state.seenSerial = state.terminal->mouse().serial;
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
    return query().leftDown ? 1 : 0;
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
