/*
 * Paints the menu bar and the open pull-down cell by cell, looking up the box, the item column and
 * the texts in kMenus by menu.currentMenu. A full opening works from the outside in: backdrop,
 * menu bar with its highlighted title, frame, inside, shadow, then the item texts. Moving the
 * highlight repaints the texts alone. The console's colours carry over from one step to the next,
 * so the order of the calls decides how the texts look.
 */
#include "shell/menu_drawing.h"

#include "console/colours.h"
#include "screens/drawing.h"
#include "screens/menu_layout.h"
#include "screens/screen_frame.h"
#include "shell/menu_table.h"

namespace merlanto {

namespace {

constexpr std::uint8_t kEmptyCell = 0;

const MenuLayout& openMenu(const MenuState& menu) {
    return kMenus[menu.currentMenu];
}

void writeAt(Console& console, int column, int row, std::string_view text) {
    console.moveCursor(column, row);
    console.writeText(text);
}

void writeCharAt(Console& console, int column, int row, std::uint8_t character) {
    console.moveCursor(column, row);
    console.writeChar(character);
}

}  // namespace

void drawMenuBar(Console& console) {
    for (const MenuTitle& title : kMenuTitles) {
        console.moveCursor(title.column, kMenuBarRow);
        writeMenuTitle(console, title.hotLetter, title.rest);
    }
}

void highlightMenuTitle(Console& console, const MenuState& menu) {
    // One blank before the title, over the second of the two the menu bar shows before it.
    const MenuTitle& title = kMenuTitles[menu.currentMenu];
    console.setTextColor(GREEN);
    console.setBackground(RED);
    console.moveCursor(title.column + 1, kMenuBarRow);
    console.writeText(" ");
    console.writeText(title.hotLetter);
    console.writeText(title.rest);
}

void drawMenuBox(Console& console, const MenuState& menu, int x1, int y1, int x2, int y2) {
    drawMenuBar(console);
    highlightMenuTitle(console, menu);
    // Blanks the cell just after the title, at the cursor highlightMenuTitle left and still in its
    // colours, so the highlight has one blank on each side.
    console.writeChar(kEmptyCell);

    console.setTextColor(LIGHT_GREEN);
    console.setBackground(RED);
    writeCharAt(console, x1, y1, 201);
    // The corners take one column each: a box from column 1 to 33 needs 31 characters between
    // them.
    writeRepeated(console, 205, x2 - x1 - 1);
    console.writeChar(187);
    for (int row = y1 + 1; row <= y2 - 1; ++row)
        writeCharAt(console, x1, row, 186);
    for (int row = y1 + 1; row <= y2 - 1; ++row)
        writeCharAt(console, x2, row, 186);
    writeCharAt(console, x2, y2, 188);
    writeCharAt(console, x1, y2, 200);
    console.moveCursor(x1 + 1, y2);
    writeRepeated(console, 205, x2 - x1 - 1);

    console.setTextColor(BLACK);
    for (int row = y1 + 1; row <= y2 - 1; ++row) {
        console.moveCursor(x1 + 1, row);
        writeRepeated(console, kEmptyCell, x2 - x1 - 1);
    }

    // The shadow lies one row down and one column right. For a box from column 1 to 33 that ends
    // on row 15, it covers columns 2 to 34 of row 16 and column 34 of rows 4 to 15. A right edge
    // of 79 is the furthest that keeps it within 80 columns.
    console.setBackground(BLACK);
    console.moveCursor(x1 + 1, y2 + 1);
    writeRepeated(console, kEmptyCell, x2 - x1 + 1);
    for (int row = y1 + 1; row <= y2; ++row)
        writeCharAt(console, x2 + 1, row, kEmptyCell);

    // drawPullDown sets only the text colour after this, so its items depend on the red background
    // being back.
    console.setBackground(RED);
}

void drawPullDown(Console& console, const MenuState& menu) {
    // The backdrop goes first because it wipes the box of the menu open before. It does not reach
    // the menu bar, which drawMenuBox repaints.
    drawBackdrop(console);
    const MenuLayout& layout = openMenu(menu);
    drawMenuBox(console, menu, layout.boxLeft, kBoxTop, layout.boxRight, kBoxBottom);
    console.setTextColor(CYAN);
    drawMenuItems(console, menu);
}

void drawMenuItems(Console& console, const MenuState& menu) {
    const MenuLayout& layout = openMenu(menu);
    for (int position = 0; position < kItemCount; ++position) {
        const std::string_view text = layout.items[position].text;
        if (!text.empty()) writeAt(console, layout.itemColumn, itemRow(position), text);
    }
}

void drawItemHighlight(Console& console, const MenuState& menu) {
    const MenuLayout& layout = openMenu(menu);
    console.setTextColor(CYAN);
    console.setBackground(RED);
    // Repainting all the texts removes the old highlight, so its position need not be remembered.
    drawMenuItems(console, menu);
    console.setTextColor(WHITE);
    console.setBackground(MAGENTA);
    const int position = menu.currentItem;
    const std::string_view text = layout.items[position].text;
    if (!text.empty()) writeAt(console, layout.itemColumn, itemRow(position), text);
    console.setTextColor(GREEN);
    console.setBackground(BLACK);
}

}  // namespace merlanto
