// A probe of the terminal's painter: it takes over the terminal as the program does and paints a
// run of screens made at random from a starting number (PAINT_PROBE_START), a new one for every key
// typed: panels, runs of text that wrap and scroll, single cells, in every colour, blink included.
// After each it writes the screen's cells and cursor to screen-N.cells in the current folder,
// for a test to compare with what the terminal shows. The letter q ends it.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <variant>

#include "console/curses_terminal.h"
#include "console/screen.h"

namespace {

using merlanto::Screen;

int between(std::mt19937& random, int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
}

std::uint8_t anyCharacter(std::mt19937& random) {
    // Every byte but the four the screen takes as controls (bell, backspace, line feed, return).
    for (;;) {
        const auto byte = static_cast<std::uint8_t>(between(random, 0, 255));
        if (byte != 7 && byte != 8 && byte != 10 && byte != 13) return byte;
    }
}

void change(Screen& screen, std::mt19937& random) {
    const int left = between(random, 1, Screen::columns);
    const int top = between(random, 1, Screen::rows);
    screen.setWindow(left, top, between(random, left, Screen::columns),
                     between(random, top, Screen::rows));
    screen.setTextColor(between(random, 0, 255));
    screen.setBackground(between(random, 0, 7));
    switch (between(random, 0, 4)) {
        case 0:  // a panel's inside
            screen.clearWindow();
            break;
        case 1: {  // a run that may wrap and scroll the window
            const int length = between(random, 1, 160);
            for (int i = 0; i < length; ++i)
                screen.write(anyCharacter(random));
            break;
        }
        case 2: {  // cells a few columns apart on one row, then here and there
            const int row = between(random, 1, 25);
            for (int column = between(random, 1, 10); column <= 80;
                 column += between(random, 2, 5)) {
                screen.moveCursor(column, row);
                screen.write(anyCharacter(random));
            }
            for (int i = between(random, 1, 12); i > 0; --i) {
                screen.moveCursor(between(random, 1, 80), between(random, 1, 25));
                screen.write(anyCharacter(random));
            }
            break;
        }
        case 3: {  // letters typed over a line in its own colours, a few columns apart
            const int row = between(random, 1, 25);
            const int start = between(random, 1, 60);
            const std::uint8_t attribute = screen.cell(start, row).attribute;
            screen.setWindow(1, 1, Screen::columns, Screen::rows);
            screen.setTextColor((attribute & 0x0F) + ((attribute & 0x80) != 0 ? 16 : 0));
            screen.setBackground((attribute >> 4) & 0x07);
            for (int column = start; column <= 80; column += between(random, 2, 4)) {
                screen.moveCursor(column, row);
                screen.write(static_cast<std::uint8_t>(between(random, 'a', 'z')));
            }
            break;
        }
        default:  // a line of text, as a question writes it
            screen.moveCursor(between(random, 1, 40), between(random, 1, 25));
            for (const char c : std::string(" Escriba el codigo de socio "))
                screen.write(static_cast<std::uint8_t>(c));
            break;
    }
    screen.setWindow(1, 1, Screen::columns, Screen::rows);
    screen.moveCursor(between(random, 1, Screen::columns), between(random, 1, Screen::rows));
}

void writeScreen(const Screen& screen, int frame) {
    const std::string name = "screen-" + std::to_string(frame) + ".cells";
    {
        std::ofstream out(name + ".part", std::ios::binary);
        for (int row = 1; row <= Screen::rows; ++row) {
            for (int column = 1; column <= Screen::columns; ++column) {
                out.put(static_cast<char>(screen.cell(column, row).character));
                out.put(static_cast<char>(screen.cell(column, row).attribute));
            }
        }
        out.put(static_cast<char>(screen.cursorScreenColumn()));
        out.put(static_cast<char>(screen.cursorScreenRow()));
    }
    std::filesystem::rename(name + ".part", name);
}

}  // namespace

int main() {
    const char* start = std::getenv("PAINT_PROBE_START");
    std::mt19937 random(start != nullptr ? static_cast<unsigned>(std::atoi(start)) : 1u);
    merlanto::CursesTerminal terminal;
    Screen screen;
    for (int frame = 0;; ++frame) {
        terminal.present(screen);
        writeScreen(screen, frame);
        std::optional<merlanto::KeyInput> input;
        while (!input) {
            input = terminal.pollInput(merlanto::untilInput);
            if (terminal.pendingInterrupt().terminateSignal != 0) return 1;
        }
        const auto* key = std::get_if<merlanto::PcKey>(&*input);
        if (key != nullptr && *key == merlanto::ordinaryKey('q')) break;
        for (int changes = between(random, 1, 4); changes > 0; --changes)
            change(screen, random);
    }
    terminal.restore();
    return 0;
}
