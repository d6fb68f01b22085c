#include "shell/menu_drawing.h"

#include "console/colours.h"
#include "console/console.h"
#include "screens/drawing.h"
#include "screens/menu_layout.h"
#include "screens/screen_frame.h"
#include "shell/menu_state.h"
#include "shell/menu_table.h"

namespace merlanto {

namespace {

constexpr std::uint8_t kEmptyCell = 0;

const MenuLayout& openMenu() {
    return kMenus[menu.currentMenu];
}

void writeAt(int column, int row, std::string_view text) {
    moveCursor(column, row);
    writeText(text);
}

void writeCharAt(int column, int row, std::uint8_t character) {
    moveCursor(column, row);
    writeChar(character);
}

}  // namespace

void drawMenuBar() {
    for (const MenuTitle& title : kMenuTitles) {
        moveCursor(title.column, kMenuBarRow);
        writeMenuTitle(title.hotLetter, title.rest);
    }
}

void highlightMenuTitle() {
    // One blank before the title, over the second of the two the menu bar shows before it.
    const MenuTitle& title = kMenuTitles[menu.currentMenu];
    setTextColor(GREEN);
    setBackground(RED);
    moveCursor(title.column + 1, kMenuBarRow);
    writeText(" ");
    writeText(title.hotLetter);
    writeText(title.rest);
}

void drawMenuBox(int x1, int y1, int x2, int y2) {
    drawMenuBar();
    highlightMenuTitle();
    writeChar(kEmptyCell);

    setTextColor(LIGHT_GREEN);
    setBackground(RED);
    writeCharAt(x1, y1, 201);
    writeRepeated(205, x2 - x1 - 1);
    writeChar(187);
    for (int row = y1 + 1; row <= y2 - 1; ++row)
        writeCharAt(x1, row, 186);
    for (int row = y1 + 1; row <= y2 - 1; ++row)
        writeCharAt(x2, row, 186);
    writeCharAt(x2, y2, 188);
    writeCharAt(x1, y2, 200);
    moveCursor(x1 + 1, y2);
    writeRepeated(205, x2 - x1 - 1);

    setTextColor(BLACK);
    for (int row = y1 + 1; row <= y2 - 1; ++row) {
        moveCursor(x1 + 1, row);
        writeRepeated(kEmptyCell, x2 - x1 - 1);
    }

    setBackground(BLACK);
    moveCursor(x1 + 1, y2 + 1);
    writeRepeated(kEmptyCell, x2 - x1 + 1);
    for (int row = y1 + 1; row <= y2; ++row)
        writeCharAt(x2 + 1, row, kEmptyCell);

    setBackground(RED);
}

void drawPullDown() {
    drawBackdrop();
    drawMenuBox(openMenu().boxLeft, kBoxTop, openMenu().boxRight, kBoxBottom);
    setTextColor(CYAN);
    drawMenuItems();
}

void drawMenuItems() {
    for (int position = 0; position < kItemCount; ++position) {
        const std::string_view text = openMenu().items[position].text;
        if (!text.empty()) writeAt(openMenu().itemColumn, itemRow(position), text);
    }
}

void drawItemHighlight() {
    setTextColor(CYAN);
    setBackground(RED);
    drawMenuItems();
    setTextColor(WHITE);
    setBackground(MAGENTA);
    const std::string_view text = openMenu().items[menu.currentItem].text;
    if (!text.empty()) writeAt(openMenu().itemColumn, itemRow(menu.currentItem), text);
    setTextColor(GREEN);
    setBackground(BLACK);
}

}  // namespace merlanto
