// The console every screen is drawn and every answer typed through: the text screen with its
// window, cursor and colours, the keyboard with its line editor, and the answer readers. The
// program makes one for its terminal and hands it to whatever draws or asks.
#pragma once

#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "console/input_line.h"
#include "console/key_input.h"
#include "console/pc_keys.h"
#include "console/screen.h"
#include "console/terminal.h"

namespace merlanto {

class Console {
  public:
    // A fresh screen, window, colours, input line and key queue on the terminal.
    explicit Console(Terminal& terminal) : terminal_(terminal) {}
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    Terminal& terminal() { return terminal_; }
    // Everything written so far, presented or not.
    const Screen& screen() const { return screen_; }

    void setWindow(int left, int top, int right, int bottom);
    void moveCursor(int column, int row);
    void clearWindow();
    void setTextColor(int colour);
    void setBackground(int colour);
    void writeText(std::string_view text);
    void writeChar(std::uint8_t byte);
    void writeNumber(std::int32_t number);
    void endLine();
    // A label, its value and the end of the line: the shape of every line of a record card.
    void writeLabelledLine(std::string_view label, std::string_view value);
    void writeLabelledLine(std::string_view label, std::int32_t value);

    // Typed answers. Each question reads with one of these and at once calls skipLine.
    std::string readText(std::size_t capacity);
    // A number answer. A token that is no number (one of more than 32 characters counts as
    // none), or lies outside min..max, is refused with the bell and a new line is edited on the
    // next row, until a valid number comes.
    std::int32_t readNumber(std::int32_t min = std::numeric_limits<std::int32_t>::min(),
                            std::int32_t max = std::numeric_limits<std::int32_t>::max());
    // A number answer for a field kept in 16 bits: outside -32768..32767 it is refused as above.
    std::int16_t readShortNumber();
    std::uint8_t readChar();
    void skipLine();

    // Single key bytes: an extended key is 0, then its scan code (the pending scan code) at the
    // next read. A scan code left pending this way is read by the next key read, but never typed
    // into a new input line.
    std::uint8_t waitKey();
    // One whole key, so nothing of it is left for the menus afterwards; a scan code a key read
    // left pending is the rest of its extended key.
    PcKey waitWholeKey();
    // True when a key byte is waiting: a key from the terminal, or a pending scan code.
    bool keyWaiting();
    // Where a key is read, a paste is no key: it is dropped whole, with the bell. Where a line is
    // edited, a paste types its first line as typing would, and no Enter.
    void pause(int milliseconds);

    // Makes everything written so far visible (the console does this itself before every wait).
    void presentScreen();
    // Puts the screen back as it was (Screen::restore).
    void restoreScreen(const Screen& earlier);
    // While the program waits on something outside the console (another counter's lock): keeps
    // the screen shown and sleeps until `descriptor` is readable or `maxWait` has passed
    // (Terminal::waitForReadable), without taking any key, and acts on Ctrl-C or a request to
    // end at once. Says whether `descriptor` is readable.
    bool waitForReadable(int descriptor, std::chrono::milliseconds maxWait);
    CalendarTime readClock();

  private:
    void checkInterrupt();
    void write(std::uint8_t byte);
    KeyInput nextInput();
    PcKey nextKey();
    void refusePaste();
    void editLine();
    std::uint8_t peekInput();

    Terminal& terminal_;
    Screen screen_;
    InputLine input_;
    std::optional<PcKey> peeked_;  // the key a key test found, not yet read
    std::optional<std::uint8_t> pendingScanCode_;
    std::uint64_t testedSerial_ = 0;  // the pointer report the last key test saw
};

}  // namespace merlanto
