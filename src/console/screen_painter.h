// Brings the terminal from what it shows to the program's screen: only the cells that differ,
// the style changed only where it differs, the cursor moved the shortest way, all of it as one
// string for one write. Between two updates the terminal keeps the last style used; the way out
// of the program resets it.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "console/screen.h"
#include "console/terminal_glyphs.h"
#include "console/terminal_palette.h"

namespace merlanto {

class TerminalDescription;

class ScreenPainter {
  public:
    ScreenPainter(const TerminalDescription& description, const Palette& palette,
                  const GlyphTable& glyphs);

    // The bytes that make the terminal show `screen` and its cursor; empty when it does already.
    std::string update(const Screen& screen);

    // The lines of a notice from the top-left corner of a cleared window, in the terminal's own
    // colours. The program's screen is then no longer shown.
    std::string notice(const std::vector<std::string>& lines);

    // The terminal's contents are not known (the program just took it, or took it back): the
    // next update clears it and paints every cell.
    void forgetShown();

    // Whether the terminal shows the program's screen, and its cells (columns and rows from 1).
    bool showsScreen() const { return shown_; }
    const Cell& shownCell(int column, int row) const;

  private:
    struct Position {
        int row = 0;
        int column = 0;
        bool operator==(const Position&) const = default;
    };

    void startOver(std::string& out);
    void paintRow(const Screen& screen, int row, std::string& out);
    // Paints a run of blanks from `column` by erasing it, when the terminal can and it is
    // shorter; returns how many cells it painted (0 when it did not).
    int eraseBlanks(const Screen& screen, int row, int column, std::string& out);
    void paintCell(int row, int column, const Cell& cell, std::string& out);
    void moveTo(Position target, std::string& out);
    // The cells between the cursor and `column` on its row sent again, when that is shorter
    // than a cursor move and needs no change of style; empty otherwise.
    std::string sameCellsUpTo(int column, std::size_t shorterThan) const;
    void setStyle(const TerminalStyle& style, std::string& out);
    void resetStyle(std::string& out);
    void setLineDrawing(bool on, std::string& out);

    const TerminalDescription& description_;
    const Palette& palette_;
    const GlyphTable& glyphs_;

    // What the description offers, looked up once.
    std::string clear_;
    std::string erase_;  // erase to the end of the line
    std::string lineDrawingOn_;
    std::string lineDrawingOff_;
    std::string marginsOff_;  // auto-margins off and on, for the bottom-right cell
    std::string marginsOn_;
    bool backgroundErase_ = false;
    bool canEraseCells_ = false;
    bool autoMargins_ = false;
    bool wrapWaits_ = false;  // the cursor stays on the last column until the next character
    bool moveKeepsStyle_ = false;

    // What the terminal shows.
    std::array<Cell, std::size_t{Screen::columns} * Screen::rows> cells_{};
    bool shown_ = false;
    std::optional<Position> cursor_;
    std::optional<TerminalStyle> style_;
    bool lineDrawing_ = false;
};

}  // namespace merlanto
