/*
 * Keeps a text screen in memory and applies writes to it inside the current window. The cursor is
 * held in screen coordinates and stays within the window, which lets writing index the cells
 * without a range check. Each change of cells raises the version; moving the cursor or choosing
 * colours does not.
 */
#include "console/screen.h"

#include <algorithm>

namespace merlanto {

Screen::Screen() {
    cells_.fill(Cell{' ', 0x07});
}

// Cells lie row by row: column 1 of row 2 is index 80. The caller keeps both in range.
const Cell& Screen::cell(int column, int row) const {
    return cells_[static_cast<std::size_t>(row - 1) * columns +
                  static_cast<std::size_t>(column - 1)];
}

Cell& Screen::at(int column, int row) {
    return cells_[static_cast<std::size_t>(row - 1) * columns +
                  static_cast<std::size_t>(column - 1)];
}

void Screen::restore(const Screen& earlier) {
    // The version only grows, so the terminal never takes the restored cells for ones it shows.
    const std::uint64_t next = std::max(version_, earlier.version_) + 1;
    *this = earlier;
    // Set after the copy, which overwrote it: versions 12 and 9 give 13.
    version_ = next;
}

// An impossible window is ignored whole; a valid one takes the cursor to its top-left corner and
// leaves the cells alone.
void Screen::setWindow(int left, int top, int right, int bottom) {
    if (left > right || top > bottom || left < 1 || top < 1 || right > columns || bottom > rows) {
        return;
    }
    window_ = Window{left, top, right, bottom};
    cursorX_ = left;
    cursorY_ = top;
}

// Counts from the window's corner; a target outside the window leaves the cursor where it was.
void Screen::moveCursor(int column, int row) {
    if (column < 1 || row < 1) return;
    const int x = window_.left + column - 1;
    const int y = window_.top + row - 1;
    if (x > window_.right || y > window_.bottom) return;
    cursorX_ = x;
    cursorY_ = y;
}

void Screen::clearWindow() {
    for (int y = window_.top; y <= window_.bottom; ++y) {
        for (int x = window_.left; x <= window_.right; ++x)
            at(x, y) = Cell{' ', attribute_};
    }
    cursorX_ = window_.left;
    cursorY_ = window_.top;
    ++version_;
}

// Colours from 16 up blink: 20 on attribute 0x17 gives 0x94, background kept.
void Screen::setTextColor(int colour) {
    const bool blink = colour >= 16;
    attribute_ =
        static_cast<std::uint8_t>((attribute_ & 0x70) | (colour & 0x0F) | (blink ? 0x80 : 0));
}

void Screen::setBackground(int colour) {
    attribute_ = static_cast<std::uint8_t>((attribute_ & 0x8F) | ((colour & 0x07) << 4));
}

void Screen::write(std::uint8_t byte) {
    switch (byte) {
        case 7:
            return;
        case 8:
            if (cursorX_ > window_.left) --cursorX_;
            return;
        case 10:
            nextRow();
            return;
        case 13:
            cursorX_ = window_.left;
            return;
        default:
            at(cursorX_, cursorY_) = Cell{byte, attribute_};
            ++version_;
            // Wraps at once, so a character in the window's bottom-right cell scrolls the window
            // right away.
            if (++cursorX_ > window_.right) {
                cursorX_ = window_.left;
                nextRow();
            }
    }
}

void Screen::nextRow() {
    if (cursorY_ < window_.bottom) {
        ++cursorY_;
    } else {
        scrollWindowUp();
    }
}

void Screen::scrollWindowUp() {
    // Goes from the top down, so each row is copied before it is overwritten.
    for (int y = window_.top; y < window_.bottom; ++y) {
        for (int x = window_.left; x <= window_.right; ++x)
            at(x, y) = at(x, y + 1);
    }
    for (int x = window_.left; x <= window_.right; ++x)
        at(x, window_.bottom) = Cell{' ', attribute_};
    ++version_;
}

}  // namespace merlanto
