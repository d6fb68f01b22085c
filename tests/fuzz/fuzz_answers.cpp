// Fuzz target: any key bytes at every kind of question. The readers must keep their promises
// (a text within its capacity, a number within its range, the cursor inside the window) and the
// program must never read or write outside its buffers.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "console/console.h"
#include "console/input_line.h"
#include "fuzz/byte_terminal.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

void checkCursorInWindow(const merlanto::Console& console) {
    const merlanto::Screen& screen = console.screen();
    const merlanto::Window& window = screen.window();
    check(screen.cursorScreenColumn() >= window.left &&
          screen.cursorScreenColumn() <= window.right);
    check(screen.cursorScreenRow() >= window.top && screen.cursorScreenRow() <= window.bottom);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace merlanto;
    if (size < 1) return 0;
    // The first byte picks a window, so wrapping and scrolling in narrow windows are covered.
    const int windows[][4] = {{1, 1, 80, 25}, {2, 5, 40, 17}, {3, 5, 49, 9}, {2, 5, 60, 23}};
    const auto* window = windows[data[0] % 4];
    fuzz::ByteTerminal terminal(std::span<const std::uint8_t>(data + 1, size - 1));
    Console console(terminal);
    console.setWindow(window[0], window[1], window[2], window[3]);
    try {
        for (int question = 0;; ++question) {
            switch (question % 5) {
                case 0: {
                    const std::string text = console.readText(200);
                    check(text.size() <= InputLine::longestLine);
                    break;
                }
                case 1: {
                    const std::string text = console.readText(12);
                    check(text.size() <= 12);
                    break;
                }
                case 2:
                    console.readNumber();
                    break;
                case 3: {
                    const std::int32_t value = console.readNumber(-32768, 32767);
                    check(value >= -32768 && value <= 32767);
                    break;
                }
                case 4:
                    console.readChar();
                    break;
            }
            console.skipLine();
            checkCursorInWindow(console);
        }
    } catch (const fuzz::InputEnded&) {
    }
    checkCursorInWindow(console);
    return 0;
}
