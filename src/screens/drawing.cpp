/*
 * Draws by placing the cursor and writing runs of one character, leaving the console to carry a
 * run on from cell to cell and row to row. Positions count from the current window's corner, so
 * the wanted window must be set first. drawBar keeps the caller's colours; the panel and the
 * backdrop set their own.
 */
#include "screens/drawing.h"

#include "console/colours.h"
#include "console/console.h"

namespace merlanto {

void drawBar(Console& console, int column, int row) {
    console.moveCursor(column, row);
    writeRepeated(console, 219, 80);
}

void drawPanel(Console& console, int left, int top, int right, int bottom, std::string_view title) {
    console.setTextColor(GREEN);
    console.setBackground(BLACK);
    console.moveCursor(left, top);
    console.writeChar(249);
    writeRepeated(console, 205, right - left - 1);
    console.moveCursor(right, top);
    console.writeChar(187);
    for (int row = top + 1; row <= bottom - 1; ++row) {
        console.moveCursor(left, row);
        console.writeChar(186);
        console.moveCursor(right, row);
        console.writeChar(186);
    }
    console.moveCursor(right, bottom);
    console.writeChar(188);
    console.moveCursor(left, bottom);
    console.writeChar(200);
    console.moveCursor(left + 1, bottom);
    writeRepeated(console, 205, right - left - 1);

    console.setTextColor(BLACK);
    for (int row = top + 1; row <= bottom - 1; ++row) {
        console.moveCursor(left + 1, row);
        writeRepeated(console, 0, right - left - 1);
    }

    console.setTextColor(LIGHT_GREEN);
    // The column follows from the right edge alone: 50 gives 11 and 80 gives 26. Below 30 it would
    // fall before column 1.
    console.moveCursor(right / 2 - 14, top);
    console.writeText(title);
}

void drawPlainBackdrop(Console& console) {
    console.setTextColor(LIGHT_RED);
    console.setBackground(BLACK);
    console.moveCursor(1, 3);
    // 21 rows of 80 cells, written as one run that needs a window 80 columns wide.
    writeRepeated(console, 176, 1680);
}

void writeRepeated(Console& console, std::uint8_t character, int times) {
    for (int i = 0; i < times; ++i)
        console.writeChar(character);
}

}  // namespace merlanto
