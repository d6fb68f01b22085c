/*
 * Turns screen cells into UTF-8 and searches the screens a scripted run recorded. Whole-screen
 * text, trimmed rows and the searches are all built on the text of a single row. The searches go
 * through the terminal's snapshots oldest first, so a screen presented without a later wait for
 * input isn't among them.
 */
#include "support/screen_text.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/cp437.h"
#include "support/scripted_terminal.h"

namespace merlanto::test {

namespace {

// Gives three bytes at most, enough for code points up to U+FFFF: the shade U+2591 becomes E2 96
// 91.
std::string utf8Of(char32_t codePoint) {
    std::string out;
    if (codePoint < 0x80) {
        out.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
    return out;
}

bool holds(const Screen& screen, std::string_view text, std::optional<int> row) {
    // Whole-screen text has a line break after each row, so a text that wraps from one row to the
    // next isn't found.
    const std::string shown = row ? rowText(screen, *row) : screenText(screen);
    return shown.find(text) != std::string::npos;
}

}  // namespace

std::string rowText(const Screen& screen, int row, int from, int to) {
    std::string text;
    for (int column = from; column <= to; ++column) {
        text += utf8Of(cp437Glyphs[screen.cell(column, row).character]);
    }
    return text;
}

std::vector<std::string> rows(const Screen& screen, int firstRow, int lastRow, int from, int to) {
    std::vector<std::string> out;
    for (int row = firstRow; row <= lastRow; ++row)
        out.push_back(withoutTrailingBlanks(rowText(screen, row, from, to)));
    return out;
}

std::string withoutTrailingBlanks(std::string text) {
    // With nothing but blanks the search gives npos, and npos + 1 wraps to 0, so the whole string
    // is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::string screenText(const Screen& screen) {
    std::string text;
    for (int row = 1; row <= Screen::rows; ++row) {
        text += rowText(screen, row);
        text += '\n';
    }
    return text;
}

int columnsOf(std::string_view utf8) {
    return static_cast<int>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
        // Continuation bytes have 10 as their top bits and are skipped: "título" is 7 bytes but 6
        // columns.
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

const Screen* findScreenWith(const ScriptedTerminal& terminal, std::string_view text,
                             std::optional<int> row) {
    for (const Screen& screen : terminal.snapshots()) {
        // The pointer leads into the terminal's own vector; a later wait that adds a snapshot can
        // leave it dangling.
        if (holds(screen, text, row)) return &screen;
    }
    return nullptr;
}

bool anyScreenWith(const ScriptedTerminal& terminal, std::string_view text) {
    return findScreenWith(terminal, text) != nullptr;
}

const Screen& firstScreenWith(const ScriptedTerminal& terminal, std::string_view text,
                              std::optional<int> row) {
    if (const Screen* screen = findScreenWith(terminal, text, row)) return *screen;
    // ADD_FAILURE doesn't stop the test, so a screen must still be returned.
    ADD_FAILURE() << "no screen showed \"" << text << "\"";
    return terminal.presented();
}

const std::string& shadedRow() {
    static const std::string row = [] {
        std::string shade;
        for (int i = 0; i < Screen::columns; ++i)
            shade += "░";
        return shade;
    }();
    return row;
}

bool wholeScreenWindow(const Screen& screen) {
    const Window& window = screen.window();
    return window.left == 1 && window.top == 1 && window.right == Screen::columns &&
           window.bottom == Screen::rows;
}

int cursorColumnInWindow(const Screen& screen) {
    // Both positions count from 1, hence the + 1: a window starting at column 10 with the cursor
    // at 12 gives 3.
    return screen.cursorScreenColumn() - screen.window().left + 1;
}

int cursorRowInWindow(const Screen& screen) {
    return screen.cursorScreenRow() - screen.window().top + 1;
}

}  // namespace merlanto::test
