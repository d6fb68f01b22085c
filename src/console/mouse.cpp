#include "console/mouse.h"

#include "console/terminal.h"

namespace merlanto {

// The latest report read, as far as it is newer than the reset, with the press of this cycle.
Mouse::Pointer Mouse::query() {
    const MouseReport report = terminal_.mouse();
    if (report.serial != seenSerial_) {
        seenSerial_ = report.serial;
        column_ = report.column;
        row_ = report.row;
    }
    if (report.presses != seenPresses_) {
        seenPresses_ = report.presses;
        press_ = PointerCell{report.pressColumn, report.pressRow};
    }
    if (press_) return {press_->column, press_->row, true};
    return {column_, row_, report.leftDown};
}

// Forgets the presses already read; reports still on their way count as new.
void Mouse::reset() {
    const int count = terminal_.mouseButtons();
    if (count > 0) {
        present_ = 1;
        buttons_ = static_cast<std::uint16_t>(count);
    }
    showCounter_ = -1;
    column_ = kCentreColumn;
    row_ = kCentreRow;
    const MouseReport report = terminal_.mouse();
    seenSerial_ = report.serial;
    seenPresses_ = report.presses;
    press_.reset();
}

// The input is read once here, not at each test: every test of one cycle sees the same reports,
// so a press that arrives meanwhile is offered to the whole of the next cycle.
void Mouse::startPollCycle() {
    press_.reset();
    terminal_.takePendingInput();
}

void Mouse::show() {
    if (showCounter_ < 0) ++showCounter_;
}

void Mouse::hide() {
    --showCounter_;
}

int Mouse::column() {
    return query().column;
}

int Mouse::row() {
    return query().row;
}

int Mouse::leftDown() {
    const Pointer pointer = query();
    press_.reset();
    return pointer.leftDown ? 1 : 0;
}

}  // namespace merlanto
