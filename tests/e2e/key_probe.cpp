// A probe of the real terminal's keyboard: it takes over the terminal as the program does and
// writes the PC bytes of every key it is given (an extended key as 0 and its scan code), one per
// line, to keys.txt in the current folder, until it reads the letter q.
#include <cstdio>
#include <variant>

#include "console/curses_terminal.h"

int main() {
    merlanto::CursesTerminal terminal;
    std::FILE* out = std::fopen("keys.txt", "w");
    if (out == nullptr) return 2;
    std::fprintf(out, "ready\n");
    std::fflush(out);
    for (;;) {
        const auto input = terminal.pollInput(std::chrono::milliseconds(100));
        const auto* key = input ? std::get_if<merlanto::PcKey>(&*input) : nullptr;
        if (key == nullptr) continue;
        std::fprintf(out, "%d\n", key->byte);
        if (key->extended()) std::fprintf(out, "%d\n", key->scanCode);
        std::fflush(out);
        if (*key == merlanto::ordinaryKey('q')) break;
    }
    std::fclose(out);
    terminal.restore();
    return 0;
}
