// A probe of the real terminal's keyboard: it takes over the terminal as the program does and
// writes every key byte it is given, one per line, to keys.txt in the current folder, until it
// reads the letter q.
#include <cstdio>

#include "console/curses_terminal.h"

int main() {
    merlanto::CursesTerminal terminal;
    std::FILE* out = std::fopen("keys.txt", "w");
    if (out == nullptr) return 2;
    std::fprintf(out, "ready\n");
    std::fflush(out);
    for (;;) {
        const auto byte = terminal.pollByte(std::chrono::milliseconds(100));
        if (!byte) continue;
        std::fprintf(out, "%d\n", *byte);
        std::fflush(out);
        if (*byte == 'q') break;
    }
    std::fclose(out);
    terminal.restore();
    return 0;
}
