// The PC text screen as memory: 80x25 cells of character and attribute, the text window, the
// cursor and the current colours, with every rule of writing (wrap, scroll, control bytes).
// Pure logic: nothing here talks to a terminal.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace merlanto {

struct Cell {
    std::uint8_t character = ' ';
    std::uint8_t attribute = 0x07;
    bool operator==(const Cell&) const = default;
};

// Screen columns and rows of the text window, counted from 1.
struct Window {
    int left = 1;
    int top = 1;
    int right = 80;
    int bottom = 25;
};

// Attribute bits: foreground 0-3, background 4-6, blink 7.
constexpr std::uint8_t attributeOf(int foreground, int background, bool blink = false) {
    return static_cast<std::uint8_t>((foreground & 0x0F) | ((background & 0x07) << 4) |
                                     (blink ? 0x80 : 0));
}

class Screen {
  public:
    static constexpr int columns = 80;
    static constexpr int rows = 25;

    Screen();

    // Cell at a screen column and row, counted from 1.
    const Cell& cell(int column, int row) const;

    const Window& window() const { return window_; }
    // Cursor in screen columns and rows, counted from 1.
    int cursorScreenColumn() const { return cursorX_; }
    int cursorScreenRow() const { return cursorY_; }

    std::uint8_t attribute() const { return attribute_; }

    void setWindow(int left, int top, int right, int bottom);
    void moveCursor(int column, int row);
    void clearWindow();
    void setTextColor(int colour);
    void setBackground(int colour);

    // Writes one byte at the cursor by the screen's rules. The bell (7) only keeps the cursor
    // where it is: sounding it is the console's job.
    void write(std::uint8_t byte);

    // Everything as `earlier` had it (cells, window, cursor, colours): a notice shown over the
    // screen for a while is taken away again. It counts as a change of every cell.
    void restore(const Screen& earlier);

    // Grows with every change of a cell, so a terminal can skip presenting an unchanged screen.
    std::uint64_t version() const { return version_; }

  private:
    Cell& at(int column, int row);
    void nextRow();
    void scrollWindowUp();

    std::array<Cell, std::size_t{columns} * rows> cells_{};
    Window window_{};
    int cursorX_ = 1;
    int cursorY_ = 1;
    std::uint8_t attribute_ = 0x07;
    std::uint64_t version_ = 0;
};

}  // namespace merlanto
