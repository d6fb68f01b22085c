// The write rules of the text screen, cell by cell.
#include <gtest/gtest.h>

#include "console/screen.h"
#include "support/screen_text.h"

namespace merlanto {
namespace {

using test::cursorColumnInWindow;
using test::cursorRowInWindow;

// Feeds the text one byte at a time, so a string wraps, scrolls and obeys control bytes exactly as
// the same bytes would when written singly.
void writeAll(Screen& screen, std::string_view text) {
    for (char c : text)
        screen.write(static_cast<std::uint8_t>(c));
}

// The screen has no pending-wrap state: filling cell (80, 25) scrolls during that write, without
// waiting for the next character.
TEST(Screen, WritingTheBottomRightCellScrollsAtOnce) {
    Screen screen;
    screen.moveCursor(1, 1);
    screen.write('A');
    screen.setTextColor(14);
    screen.setBackground(1);
    screen.moveCursor(80, 25);
    screen.write('Z');
    // 'A' left row 1, 'Z' moved up to row 24 and a blank row in the current colours came in.
    EXPECT_EQ(screen.cell(1, 1).character, ' ');
    EXPECT_EQ(screen.cell(80, 24).character, 'Z');
    // The colours pack into one byte, background in the high half and text in the low half: 1 * 16
    // + 14 = 0x1E. The incoming row takes the current colours, not the default ones.
    EXPECT_EQ(screen.cell(80, 25), (Cell{' ', 0x1E}));
    // The cursor has already wrapped to the start of the fresh bottom row, ready for the next
    // character.
    EXPECT_EQ(screen.cursorScreenColumn(), 1);
    EXPECT_EQ(screen.cursorScreenRow(), 25);
}

// The counterpart of the test above: a wrap with rows left below moves the cursor to row 24 and
// leaves 'A' in place.
TEST(Screen, WritingTheLastCellOfRow23DoesNotScroll) {
    Screen screen;
    screen.moveCursor(1, 1);
    screen.write('A');
    screen.moveCursor(80, 23);
    screen.write('Z');
    EXPECT_EQ(screen.cell(1, 1).character, 'A');
    EXPECT_EQ(screen.cell(80, 23).character, 'Z');
    EXPECT_EQ(screen.cursorScreenRow(), 24);
    EXPECT_EQ(screen.cursorScreenColumn(), 1);
}

TEST(Screen, ControlBytesMoveTheCursorAndStoreNothing) {
    Screen screen;
    // Ten columns by three rows, so window column 1, row 1 is screen cell (11, 6).
    screen.setWindow(11, 6, 20, 8);
    writeAll(screen, "ab");
    screen.write(8);
    // "ab" left the cursor in column 3, and the backspace takes it back to 2.
    EXPECT_EQ(cursorColumnInWindow(screen), 2);
    EXPECT_EQ(screen.cell(12, 6).character, 'b');  // backspace erases nothing
    // A line feed changes the row and keeps the column; going back to column 1 takes the carriage
    // return below.
    screen.write(10);
    EXPECT_EQ(cursorColumnInWindow(screen), 2);
    EXPECT_EQ(cursorRowInWindow(screen), 2);
    screen.write(13);
    EXPECT_EQ(cursorColumnInWindow(screen), 1);
    screen.write(8);  // at the left edge
    EXPECT_EQ(cursorColumnInWindow(screen), 1);
    screen.write(7);
    EXPECT_EQ(cursorColumnInWindow(screen), 1);
    // The cursor now stands on this cell, window row 2, column 1. It is still blank, so bytes 13,
    // 8 and 7 left no character behind.
    EXPECT_EQ(screen.cell(11, 7).character, ' ');
    screen.write(0);  // byte 0 is stored like any character
    EXPECT_EQ(screen.cell(11, 7).character, 0);
}

TEST(Screen, TextWrapsAndScrollsInsideTheWindowOnly) {
    Screen screen;
    screen.moveCursor(1, 9);
    screen.write('X');  // outside the window, must survive the scroll
    screen.setWindow(3, 5, 6, 6);
    screen.setTextColor(10);
    screen.setBackground(2);
    // "abcd" fills row 5 and "efgh" row 6; writing 'h' scrolls, so "efgh" ends on row 5 and "abcd"
    // is gone.
    writeAll(screen, "abcdefgh");  // 4 columns x 2 rows: the last cell scrolls at once
    EXPECT_EQ(screen.cell(3, 5).character, 'e');
    EXPECT_EQ(screen.cell(6, 5).character, 'h');
    EXPECT_EQ(screen.cell(3, 6), (Cell{' ', 0x2A}));
    EXPECT_EQ(cursorColumnInWindow(screen), 1);
    EXPECT_EQ(cursorRowInWindow(screen), 2);
    EXPECT_EQ(screen.cell(1, 9).character, 'X');
    // Columns 2 and 7 border the window, which spans 3 to 6; text spilling past either edge would
    // show here.
    EXPECT_EQ(screen.cell(2, 5).character, ' ');
    EXPECT_EQ(screen.cell(7, 5).character, ' ');
    screen.write(10);  // line feed on the bottom row scrolls too
    EXPECT_EQ(screen.cell(3, 5).character, ' ');
}

TEST(Screen, InvalidWindowsAndCursorPositionsAreIgnored) {
    Screen screen;
    // The window is 59 columns by 13 rows. Cursor positions count from its top left corner, so the
    // valid ones run from (1, 1) to (59, 13).
    screen.setWindow(2, 5, 60, 17);
    screen.moveCursor(3, 4);
    struct Case {
        int left, top, right, bottom;
    };
    // One bad edge per case: right past 80, left beyond right, top below bottom, left 0, top 0,
    // bottom past 25. A refused window must leave the cursor alone too, since an accepted one
    // could move it.
    for (Case c : {Case{2, 5, 81, 17}, Case{10, 5, 9, 17}, Case{2, 6, 60, 5}, Case{0, 5, 60, 17},
                   Case{2, 0, 60, 17}, Case{2, 5, 60, 26}}) {
        screen.setWindow(c.left, c.top, c.right, c.bottom);
        EXPECT_EQ(screen.window().left, 2);
        EXPECT_EQ(screen.window().right, 60);
        EXPECT_EQ(cursorColumnInWindow(screen), 3);
        EXPECT_EQ(cursorRowInWindow(screen), 4);
    }
    // Column 60 and row 14 are each one past the window's size, although both would be valid
    // positions on the whole screen.
    for (auto [column, row] : {std::pair{0, 1}, {1, 0}, {60, 1}, {1, 14}, {255, 255}}) {
        screen.moveCursor(column, row);
        EXPECT_EQ(cursorColumnInWindow(screen), 3);
        EXPECT_EQ(cursorRowInWindow(screen), 4);
    }
    // The last valid position, to show the limits are inclusive: 2 + 59 - 1 = 60 and 5 + 13 - 1 =
    // 17.
    screen.moveCursor(59, 13);
    EXPECT_EQ(screen.cursorScreenColumn(), 60);
    EXPECT_EQ(screen.cursorScreenRow(), 17);
}

TEST(Screen, ColoursFollowTheConsoleRules) {
    Screen screen;
    screen.setTextColor(0);
    screen.setBackground(0);
    // Backgrounds have three bits, so 9 wraps to 1 and no bright background or blink comes from
    // it.
    screen.setBackground(9);
    EXPECT_EQ(screen.attribute(), 0x10);  // blue background
    // 143 is 128 + 15: the top bit turns blink on and the low four bits give the text colour, so
    // with background 1 the byte is 0x80 + 0x10 + 0x0F.
    screen.setTextColor(143);
    EXPECT_EQ(screen.attribute(), 0x9F);  // blinking white
    screen.setTextColor(15);
    EXPECT_EQ(screen.attribute(), 0x1F);  // steady white, background kept
    screen.setBackground(12);
    EXPECT_EQ(screen.attribute(), 0x4F);
    // Adding 16 to a text colour is the other way to ask for blink: 20 gives blink and colour 4.
    screen.setTextColor(16 + 4);
    screen.setBackground(0);
    EXPECT_EQ(screen.attribute(), 0x84);  // blink kept by the background change
}

TEST(Screen, ClearWindowBlanksInCurrentColoursAndHomesTheCursor) {
    Screen screen;
    writeAll(screen, "keep");
    screen.setWindow(2, 2, 4, 3);
    writeAll(screen, "xyz");
    screen.setTextColor(7);
    screen.setBackground(4);
    screen.clearWindow();
    EXPECT_EQ(screen.cell(2, 2), (Cell{' ', 0x47}));
    EXPECT_EQ(screen.cell(4, 3), (Cell{' ', 0x47}));
    EXPECT_EQ(screen.cell(1, 1).character, 'k');
    // Just right of the window, so it keeps the colours the screen started with.
    EXPECT_EQ(screen.cell(5, 2).attribute, 0x07);
    EXPECT_EQ(cursorColumnInWindow(screen), 1);
    EXPECT_EQ(cursorRowInWindow(screen), 1);
}

}  // namespace
}  // namespace merlanto
