// Screen text for assertions, as UTF-8: a row or part of one, rows without their trailing
// blanks, the whole screen, and the screens a run showed that hold a text; with the window and
// the cursor as a command leaves them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen.h"

namespace merlanto::test {

class ScriptedTerminal;

// Row `row` from column `from` to `to` (counted from 1), every cell as its glyph; an empty cell
// (character 0) shows as a blank.
std::string rowText(const Screen& screen, int row, int from = 1, int to = Screen::columns);

// Rows `firstRow` to `lastRow` from a column to another, one string a row, without the blanks
// that end each.
std::vector<std::string> rows(const Screen& screen, int firstRow, int lastRow, int from, int to);
std::string withoutTrailingBlanks(std::string text);

// All 25 rows, joined by line breaks.
std::string screenText(const Screen& screen);

// How many screen columns a UTF-8 text takes, one a character.
int columnsOf(std::string_view utf8);

// The first screen shown at a wait for input that holds the text (on `row`, when given), or
// nullptr.
const Screen* findScreenWith(const ScriptedTerminal& terminal, std::string_view text,
                             std::optional<int> row = std::nullopt);
bool anyScreenWith(const ScriptedTerminal& terminal, std::string_view text);
// As findScreenWith, but fails the test when no screen held the text (and then gives the
// screen presented last).
const Screen& firstScreenWith(const ScriptedTerminal& terminal, std::string_view text,
                              std::optional<int> row = std::nullopt);

// A row of the shaded backdrop.
const std::string& shadedRow();

// Every command gives the whole screen back as its window.
bool wholeScreenWindow(const Screen& screen);

// The cursor relative to the window, counted from 1.
int cursorColumnInWindow(const Screen& screen);
int cursorRowInWindow(const Screen& screen);

}  // namespace merlanto::test
