// The terminal handed over and taken back: to a child program for as long as it runs, and to
// the shell while the program is stopped.
#include <unistd.h>

#include <climits>
#include <cwchar>

#include "base/cp437.h"
#include "console/child_process.h"
#include "console/curses_terminal.h"
#include "console/signals.h"

namespace merlanto {

namespace {

// While a child program has the terminal, a stop stops the program as it is: there is nothing
// of the program's on the terminal to put back.
class StopsAsUsual {
  public:
    StopsAsUsual() { signals::stopAsUsual(true); }
    ~StopsAsUsual() { signals::stopAsUsual(false); }
    StopsAsUsual(const StopsAsUsual&) = delete;
    StopsAsUsual& operator=(const StopsAsUsual&) = delete;
};

}  // namespace

ChildOutcome CursesTerminal::runChild(const std::vector<std::string>& programs) {
    if (!active_) return runFirstChild(programs, -1);
    // The text above the cursor is shown to the child from the screen as painted.
    paintWithoutWaiting();
    handOver();
    // Taken back on every way out, so the program never goes on with the terminal in the
    // child's modes.
    struct TakenBack {
        CursesTerminal& terminal;
        ~TakenBack() { terminal.takeBack(); }
    } takenBack{*this};
    const StopsAsUsual stopsAsUsual;
    return runFirstChild(programs, STDIN_FILENO);
}

void CursesTerminal::handOver() {
    const int cursorRow = latest_.cursorScreenRow() - 1;
    const int cursorColumn = latest_.cursorScreenColumn() - 1;
    // What is already on its way (the release of the click that chose the shell, say) is the
    // program's, not the child's: read once the reports are off, so it is not typed into the
    // child.
    modes_.stopMouse();
    lookAtInput();
    input_.dropInput();
    const bool screenShown = painter_.showsScreen();
    modes_.leave();
    if (screenShown) showTextForChild(cursorRow, cursorColumn);
    forgetShown();
}

// Leaving the program's modes leaves the cursor on the bottom row, and swaps a terminal with an
// alternate screen back to its normal one, where the program's screen is not seen. So the
// screen is cleared and the text above the cursor written again, on every terminal: the child
// starts under what the program wrote for its user ("Teclee EXIT para volver").
void CursesTerminal::showTextForChild(int cursorRow, int cursorColumn) {
    std::string text = description_.text(TextCapability::clearScreen);
    if (text.empty()) return;
    for (int row = 1; row <= cursorRow + 1 && row <= Screen::rows; ++row) {
        const int last = row == cursorRow + 1 ? cursorColumn : Screen::columns;
        std::string line;
        std::mbstate_t state{};
        for (int column = 1; column <= last; ++column) {
            const std::uint8_t byte = painter_.shownCell(column, row).character;
            const auto glyph = static_cast<wchar_t>(cp437Glyphs[byte]);
            char encoded[MB_LEN_MAX];
            const std::size_t length = std::wcrtomb(encoded, glyph, &state);
            if (length == static_cast<std::size_t>(-1)) {
                line += ' ';
                state = std::mbstate_t{};
            } else {
                line.append(encoded, length);
            }
        }
        if (row <= cursorRow) {
            line.erase(line.find_last_not_of(' ') + 1);
            line += "\r\n";
        }
        text += line;
    }
    writeToTerminal(STDOUT_FILENO, text);
}

void CursesTerminal::takeBack() {
    modes_.enter();
    // A child may leave the cursor hidden; the program always shows it.
    writeToTerminal(STDOUT_FILENO, description_.text(TextCapability::cursorNormal));
    // Nothing the child left unread is typed into the program.
    tcflush(STDIN_FILENO, TCIFLUSH);
    input_.dropInput();
    input_.checkSize();
    signals::takeContinued();  // the child's stops are no news to the program
    forgetShown();
}

// The terminal as at the end, the process stopped; when it goes on, the terminal is taken again.
void CursesTerminal::stopForTheShell() {
    modes_.leave();
    signals::stopNow();
    signals::takeContinued();
    afterContinuing();
}

// Continued, by the shell or by anyone: whatever the terminal went through meanwhile, the
// program's modes are set again and the whole screen painted.
void CursesTerminal::afterContinuing() {
    modes_.enter();
    input_.forgetHeld();
    input_.checkSize();
    forgetShown();
}

}  // namespace merlanto
