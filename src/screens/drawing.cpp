#include "screens/drawing.h"

#include "console/colours.h"
#include "console/console.h"

namespace merlanto {

void drawBar(int column, int row) {
    moveCursor(column, row);
    writeRepeated(219, 80);
}

void drawPanel(int left, int top, int right, int bottom, std::string_view title) {
    setTextColor(GREEN);
    setBackground(BLACK);
    moveCursor(left, top);
    writeChar(249);
    writeRepeated(205, right - left - 1);
    moveCursor(right, top);
    writeChar(187);
    for (int row = top + 1; row <= bottom - 1; ++row) {
        moveCursor(left, row);
        writeChar(186);
        moveCursor(right, row);
        writeChar(186);
    }
    moveCursor(right, bottom);
    writeChar(188);
    moveCursor(left, bottom);
    writeChar(200);
    moveCursor(left + 1, bottom);
    writeRepeated(205, right - left - 1);

    setTextColor(BLACK);
    for (int row = top + 1; row <= bottom - 1; ++row) {
        moveCursor(left + 1, row);
        writeRepeated(0, right - left - 1);
    }

    setTextColor(LIGHT_GREEN);
    moveCursor(right / 2 - 14, top);
    writeText(title);
}

void drawPlainBackdrop() {
    setTextColor(LIGHT_RED);
    setBackground(BLACK);
    moveCursor(1, 3);
    writeRepeated(176, 1680);
}

void writeRepeated(std::uint8_t character, int times) {
    for (int i = 0; i < times; ++i)
        writeChar(character);
}

}  // namespace merlanto
