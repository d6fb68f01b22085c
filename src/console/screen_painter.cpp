#include "console/screen_painter.h"

#include "console/terminal_description.h"

namespace merlanto {

namespace {

constexpr std::size_t indexOf(int row, int column) {
    return static_cast<std::size_t>(row) * Screen::columns + static_cast<std::size_t>(column);
}

bool isBlank(const Cell& cell) {
    return cell.character == 0 || cell.character == ' ';
}

}  // namespace

ScreenPainter::ScreenPainter(const TerminalDescription& description, const Palette& palette,
                             const GlyphTable& glyphs)
    : description_(description),
      palette_(palette),
      glyphs_(glyphs),
      clear_(description.text(TextCapability::clearScreen)),
      erase_(description.text(TextCapability::eraseToLineEnd)),
      lineDrawingOn_(description.text(TextCapability::lineDrawingOn)),
      lineDrawingOff_(description.text(TextCapability::lineDrawingOff)),
      marginsOff_(description.text(TextCapability::marginsOff)),
      marginsOn_(description.text(TextCapability::marginsOn)),
      backgroundErase_(description.flag(FlagCapability::backgroundErase)),
      canEraseCells_(!description.text(TextCapability::eraseCharacters).empty()),
      autoMargins_(description.flag(FlagCapability::autoMargins)),
      wrapWaits_(description.flag(FlagCapability::wrapWaits)),
      moveKeepsStyle_(description.flag(FlagCapability::moveKeepsStyle)) {}

void ScreenPainter::forgetShown() {
    shown_ = false;
    cursor_.reset();
    style_.reset();
}

const Cell& ScreenPainter::shownCell(int column, int row) const {
    return cells_[indexOf(row - 1, column - 1)];
}

std::string ScreenPainter::update(const Screen& screen) {
    std::string out;
    if (!shown_) startOver(out);
    for (int row = 0; row < Screen::rows; ++row)
        paintRow(screen, row, out);
    shown_ = true;
    moveTo(Position{screen.cursorScreenRow() - 1, screen.cursorScreenColumn() - 1}, out);
    return out;
}

std::string ScreenPainter::notice(const std::vector<std::string>& lines) {
    std::string out;
    setStyle(TerminalStyle{}, out);
    setLineDrawing(false, out);
    out += clear_;
    cursor_ = Position{};
    for (std::size_t line = 0; line < lines.size(); ++line) {
        moveTo(Position{static_cast<int>(line), 0}, out);
        out += lines[line];
        cursor_.reset();  // a line as wide as the window leaves it where the terminal decides
    }
    shown_ = false;
    return out;
}

// The terminal's contents and style are not known: everything off, the window cleared.
void ScreenPainter::startOver(std::string& out) {
    lineDrawing_ = !lineDrawingOff_.empty();  // as far as the painter knows, it may be on
    resetStyle(out);
    out += clear_;
    cursor_ = Position{};
}

void ScreenPainter::paintRow(const Screen& screen, int row, std::string& out) {
    for (int column = 0; column < Screen::columns;) {
        const Cell& cell = screen.cell(column + 1, row + 1);
        if (shown_ && cells_[indexOf(row, column)] == cell) {
            ++column;
            continue;
        }
        const int erased = eraseBlanks(screen, row, column, out);
        if (erased > 0) {
            column += erased;
            continue;
        }
        paintCell(row, column, cell, out);
        ++column;
    }
}

int ScreenPainter::eraseBlanks(const Screen& screen, int row, int column, std::string& out) {
    const Cell& first = screen.cell(column + 1, row + 1);
    if (!backgroundErase_ || !isBlank(first)) return 0;
    const TerminalStyle style = palette_.styleOf(first.attribute);
    if (style.reverse) return 0;  // an erase shows the background only
    // The run of blanks like this one, up to the last that the terminal does not show yet.
    int end = column;
    int lastChanged = column;
    while (end < Screen::columns) {
        const Cell& cell = screen.cell(end + 1, row + 1);
        if (!isBlank(cell) || cell.attribute != first.attribute) break;
        if (!shown_ || !(cells_[indexOf(row, end)] == cell)) lastChanged = end;
        ++end;
    }
    const bool toLineEnd = lastChanged == Screen::columns - 1 && !erase_.empty();
    const int count = lastChanged - column + 1;
    const std::string erase =
        toLineEnd        ? erase_
        : canEraseCells_ ? description_.withParameters(TextCapability::eraseCharacters, count)
                         : std::string();
    // An erase leaves the cursor where it is: worth it when it saves the blanks and a move on.
    constexpr std::size_t kMoveOn = 5;
    if (erase.empty() || erase.size() + kMoveOn >= static_cast<std::size_t>(count)) return 0;
    moveTo(Position{row, column}, out);
    setStyle(style, out);
    out += erase;
    for (int at = column; at <= lastChanged; ++at)
        cells_[indexOf(row, at)] = screen.cell(at + 1, row + 1);
    return count;
}

void ScreenPainter::paintCell(int row, int column, const Cell& cell, std::string& out) {
    cells_[indexOf(row, column)] = cell;
    const bool bottomRight = row == Screen::rows - 1 && column == Screen::columns - 1;
    // On a terminal that scrolls as soon as its last cell is written, that cell is written with
    // the margins off, or left as it is when they cannot be turned off.
    const bool scrollsAtOnce = bottomRight && autoMargins_ && !wrapWaits_;
    if (scrollsAtOnce && (marginsOff_.empty() || marginsOn_.empty())) return;
    moveTo(Position{row, column}, out);
    setStyle(palette_.styleOf(cell.attribute), out);
    const Glyph& glyph = glyphs_[cell.character];
    setLineDrawing(glyph.lineDrawing, out);
    if (scrollsAtOnce) out += marginsOff_;
    out += glyph.bytes;
    if (scrollsAtOnce) out += marginsOn_;
    if (column + 1 < Screen::columns) {
        cursor_ = Position{row, column + 1};
    } else {
        cursor_.reset();  // on the last column, or wrapped: the terminal decides
    }
}

void ScreenPainter::moveTo(Position target, std::string& out) {
    if (cursor_ && *cursor_ == target) return;
    if (!moveKeepsStyle_ && style_ && !(*style_ == TerminalStyle{})) resetStyle(out);
    std::string move =
        description_.withParameters(TextCapability::cursorAddress, target.row, target.column);
    if (cursor_ && cursor_->row == target.row) {
        const int distance = target.column - cursor_->column;
        const auto consider = [&move](std::string candidate) {
            if (!candidate.empty() && candidate.size() < move.size()) move = std::move(candidate);
        };
        consider(description_.withParameters(TextCapability::columnAddress, target.column));
        if (distance == 1) consider(description_.text(TextCapability::cursorRight));
        if (distance > 1)
            consider(description_.withParameters(TextCapability::cursorRightBy, distance));
        if (distance == -1) consider(description_.text(TextCapability::cursorLeft));
        if (distance > 0) consider(sameCellsUpTo(target.column, move.size()));
    }
    out += move;
    cursor_ = target;
}

std::string ScreenPainter::sameCellsUpTo(int column, std::size_t shorterThan) const {
    std::string bytes;
    for (int at = cursor_->column; at < column; ++at) {
        const Cell& cell = cells_[indexOf(cursor_->row, at)];
        const Glyph& glyph = glyphs_[cell.character];
        if (!style_ || !(palette_.styleOf(cell.attribute) == *style_) ||
            glyph.lineDrawing != lineDrawing_)
            return {};
        bytes += glyph.bytes;
        if (bytes.size() >= shorterThan) return {};
    }
    return bytes;
}

void ScreenPainter::setStyle(const TerminalStyle& style, std::string& out) {
    if (style_ && *style_ == style) return;
    if (!style_ || palette_.needsReset(*style_, style)) resetStyle(out);
    out += palette_.change(*style_, style);
    style_ = style;
}

// Everything off. The line-drawing set is then off too: where the reset does not say so, it is
// turned off on its own, so the set is never in a state the painter does not know.
void ScreenPainter::resetStyle(std::string& out) {
    out += palette_.reset();
    style_ = TerminalStyle{};
    if (lineDrawing_ && palette_.reset().find(lineDrawingOff_) == std::string::npos)
        out += lineDrawingOff_;
    lineDrawing_ = false;
}

void ScreenPainter::setLineDrawing(bool on, std::string& out) {
    if (on == lineDrawing_) return;
    out += on ? lineDrawingOn_ : lineDrawingOff_;
    lineDrawing_ = on;
}

}  // namespace merlanto
