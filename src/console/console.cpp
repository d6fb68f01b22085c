#include "console/console.h"

#include <memory>
#include <optional>

#include "base/program_end.h"
#include "console/input_line.h"
#include "console/mouse.h"
#include "console/pc_keys.h"

namespace merlanto {

namespace {

// How long a key test waits while the left button is held: the menus' poll cycles go on, so a
// title held down keeps reopening its menu. Otherwise a key test sleeps until input arrives.
constexpr std::chrono::milliseconds kHeldButtonSlice{8};

class Console {
  public:
    explicit Console(Terminal& terminal) : terminal_(terminal) {}

    Screen screen;
    InputLine input;

    Terminal& terminal() { return terminal_; }

    void checkInterrupt() {
        const Interrupt interrupt = terminal_.pendingInterrupt();
        if (interrupt.terminateSignal != 0) throw Terminated{interrupt.terminateSignal};
        if (interrupt.breakKey) throw Break{};
    }

    void write(std::uint8_t byte) {
        checkInterrupt();
        if (byte == keys::bell) terminal_.bell();
        screen.write(byte);
    }

    void present() { terminal_.present(screen); }

    std::uint8_t waitKey() {
        if (peeked_) return take();
        present();
        for (;;) {
            const auto byte = terminal_.pollByte(untilInput);
            checkInterrupt();
            if (byte) return *byte;
        }
    }

    // Sleeps until a key, a mouse report or an interrupt comes, unless the poll cycles must go
    // on: the button is held, or a report came since the last test, which the whole of a cycle
    // has not looked at yet.
    bool keyWaiting() {
        checkInterrupt();
        if (peeked_) return true;
        present();
        const MouseReport pointer = terminal_.mouse();
        const bool reportSinceLastTest = pointer.serial != testedSerial_;
        testedSerial_ = pointer.serial;
        const std::chrono::milliseconds wait = pointer.leftDown      ? kHeldButtonSlice
                                               : reportSinceLastTest ? std::chrono::milliseconds(0)
                                                                     : untilInput;
        peeked_ = terminal_.pollByte(wait);
        checkInterrupt();
        return peeked_.has_value();
    }

    // A key byte for the program, remembering whether it was the 0 of an extended key whose
    // scan code is still to come.
    std::uint8_t takeKey() {
        const std::uint8_t byte = waitKey();
        scanCodeLeft_ = !scanCodeLeft_ && byte == keys::extended;
        return byte;
    }

    // A key wait that took only the 0 of an extended key left its scan code: it is part of
    // that key, not a letter typed at the new line.
    void editLine() {
        if (scanCodeLeft_) takeKey();
        input.edit([this] { return takeKey(); }, [this](std::uint8_t byte) { write(byte); });
    }

    // The next byte of the input line, editing a new line when it is used up.
    std::uint8_t peekInput() {
        if (input.usedUp()) editLine();
        return input.peek();
    }

  private:
    std::uint8_t take() {
        const std::uint8_t byte = *peeked_;
        peeked_.reset();
        return byte;
    }

    Terminal& terminal_;
    std::optional<std::uint8_t> peeked_;
    bool scanCodeLeft_ = false;
    std::uint64_t testedSerial_ = 0;  // the pointer report the last key test saw
};

std::unique_ptr<Console> theConsole;

Console& console() {
    return *theConsole;
}

}  // namespace

void startConsole(Terminal& terminal) {
    theConsole = std::make_unique<Console>(terminal);
    startMouse(terminal);
}

Terminal& consoleTerminal() {
    return console().terminal();
}

void setWindow(int left, int top, int right, int bottom) {
    console().screen.setWindow(left, top, right, bottom);
}
void moveCursor(int column, int row) {
    console().screen.moveCursor(column, row);
}

void clearWindow() {
    console().checkInterrupt();
    console().screen.clearWindow();
}

void setTextColor(int colour) {
    console().screen.setTextColor(colour);
}
void setBackground(int colour) {
    console().screen.setBackground(colour);
}

void writeText(std::string_view text) {
    for (const char c : text)
        console().write(static_cast<std::uint8_t>(c));
}

void writeChar(std::uint8_t byte) {
    console().write(byte);
}

void writeNumber(std::int32_t number) {
    writeText(std::to_string(number));
}

void endLine() {
    console().write(13);
    console().write(10);
}

void writeLabelledLine(std::string_view label, std::string_view value) {
    writeText(label);
    writeText(value);
    endLine();
}

void writeLabelledLine(std::string_view label, std::int32_t value) {
    writeText(label);
    writeNumber(value);
    endLine();
}

std::string readText(std::size_t capacity) {
    Console& c = console();
    c.peekInput();
    std::string text;
    while (text.size() < capacity && !c.input.usedUp() && c.input.peek() != 13) {
        text.push_back(static_cast<char>(c.input.peek()));
        c.input.advance();
    }
    return text;
}

std::int32_t readNumber(std::int32_t min, std::int32_t max) {
    Console& c = console();
    constexpr std::size_t kLongestToken = 32;
    for (;;) {
        for (std::uint8_t byte = c.peekInput();
             byte == ' ' || byte == '\t' || byte == 13 || byte == 10; byte = c.peekInput()) {
            c.input.advance();
        }
        std::string token;
        while (!c.input.usedUp() && c.input.peek() > ' ') {
            token.push_back(static_cast<char>(c.input.peek()));
            c.input.advance();
        }
        // A longer token is refused whole: cut, it would be read as a number the screen does
        // not show.
        const auto value = token.size() <= kLongestToken ? parseNumberToken(token) : std::nullopt;
        if (value && *value >= min && *value <= max) return *value;
        // Not a number the field can hold: refuse it and let the user type the line again.
        c.write(keys::bell);
        skipLine();
    }
}

std::int16_t readShortNumber() {
    return static_cast<std::int16_t>(readNumber(std::numeric_limits<std::int16_t>::min(),
                                                std::numeric_limits<std::int16_t>::max()));
}

std::uint8_t readChar() {
    Console& c = console();
    const std::uint8_t byte = c.peekInput();
    c.input.advance();
    return byte;
}

void skipLine() {
    Console& c = console();
    for (;;) {
        const std::uint8_t byte = c.peekInput();
        c.input.advance();
        if (byte == 13) {
            if (!c.input.usedUp() && c.input.peek() == 10) c.input.advance();
            return;
        }
    }
}

std::uint8_t waitKey() {
    return console().takeKey();
}
WholeKey waitWholeKey() {
    const std::uint8_t key = waitKey();
    if (key != keys::extended) return {key, false};
    return {waitKey(), true};
}

bool keyWaiting() {
    return console().keyWaiting();
}

void pause(int milliseconds) {
    Console& c = console();
    c.checkInterrupt();
    c.present();
    if (milliseconds > 0) c.terminal().sleepFor(std::chrono::milliseconds(milliseconds));
}

void presentScreen() {
    console().present();
}
CalendarTime readClock() {
    return console().terminal().localTime();
}

}  // namespace merlanto
