#include "console/console.h"

#include <utility>

#include "base/program_end.h"
#include "console/pc_keys.h"

namespace merlanto {

namespace {

// How long a key test waits while the left button is held: the menus' poll cycles go on, so a
// title held down keeps reopening its menu. Otherwise a key test sleeps until input arrives.
constexpr std::chrono::milliseconds kHeldButtonSlice{8};

}  // namespace

void Console::checkInterrupt() {
    const Interrupt interrupt = terminal_.pendingInterrupt();
    if (interrupt.terminateSignal != 0) throw Terminated{interrupt.terminateSignal};
    if (interrupt.breakKey) throw Break{};
}

void Console::write(std::uint8_t byte) {
    checkInterrupt();
    if (byte == keys::bell) terminal_.bell();
    screen_.write(byte);
}

// The key a key test found, or the next key or paste from the terminal.
KeyInput Console::nextInput() {
    if (peeked_) return *std::exchange(peeked_, std::nullopt);
    for (;;) {
        presentScreen();
        auto input = terminal_.pollInput(untilInput);
        checkInterrupt();
        if (input) return std::move(*input);
    }
}

// A paste where the program reads keys, not lines: none of it is taken as keys, and the shop
// keeper hears it refused.
void Console::refusePaste() {
    write(keys::bell);
}

// The next key; a paste meanwhile is refused.
PcKey Console::nextKey() {
    for (;;) {
        const KeyInput input = nextInput();
        if (const auto* key = std::get_if<PcKey>(&input)) return *key;
        refusePaste();
    }
}

// A key wait that took only the 0 of an extended key left its scan code pending: it is part of
// that key, not a letter typed at the new line.
void Console::editLine() {
    pendingScanCode_.reset();
    input_.edit([this] { return nextInput(); }, [this](std::uint8_t byte) { write(byte); });
}

// The next byte of the input line, editing a new line when it is used up.
std::uint8_t Console::peekInput() {
    if (input_.usedUp()) editLine();
    return input_.peek();
}

void Console::setWindow(int left, int top, int right, int bottom) {
    screen_.setWindow(left, top, right, bottom);
}

void Console::moveCursor(int column, int row) {
    screen_.moveCursor(column, row);
}

void Console::clearWindow() {
    checkInterrupt();
    screen_.clearWindow();
}

void Console::setTextColor(int colour) {
    screen_.setTextColor(colour);
}

void Console::setBackground(int colour) {
    screen_.setBackground(colour);
}

void Console::writeText(std::string_view text) {
    for (const char c : text)
        write(static_cast<std::uint8_t>(c));
}

void Console::writeChar(std::uint8_t byte) {
    write(byte);
}

void Console::writeNumber(std::int32_t number) {
    writeText(std::to_string(number));
}

void Console::endLine() {
    write(13);
    write(10);
}

void Console::writeLabelledLine(std::string_view label, std::string_view value) {
    writeText(label);
    writeText(value);
    endLine();
}

void Console::writeLabelledLine(std::string_view label, std::int32_t value) {
    writeText(label);
    writeNumber(value);
    endLine();
}

std::string Console::readText(std::size_t capacity) {
    peekInput();
    std::string text;
    while (text.size() < capacity && !input_.usedUp() && input_.peek() != 13) {
        text.push_back(static_cast<char>(input_.peek()));
        input_.advance();
    }
    return text;
}

std::int32_t Console::readNumber(std::int32_t min, std::int32_t max) {
    constexpr std::size_t kLongestToken = 32;
    for (;;) {
        for (std::uint8_t byte = peekInput();
             byte == ' ' || byte == '\t' || byte == 13 || byte == 10; byte = peekInput()) {
            input_.advance();
        }
        std::string token;
        while (!input_.usedUp() && input_.peek() > ' ') {
            token.push_back(static_cast<char>(input_.peek()));
            input_.advance();
        }
        // A longer token is refused whole: cut, it would be read as a number the screen does
        // not show.
        const auto value = token.size() <= kLongestToken ? parseNumberToken(token) : std::nullopt;
        if (value && *value >= min && *value <= max) return *value;
        // Not a number the field can hold: refuse it and let the user type the line again.
        write(keys::bell);
        skipLine();
    }
}

std::int16_t Console::readShortNumber() {
    return static_cast<std::int16_t>(readNumber(std::numeric_limits<std::int16_t>::min(),
                                                std::numeric_limits<std::int16_t>::max()));
}

std::uint8_t Console::readChar() {
    const std::uint8_t byte = peekInput();
    input_.advance();
    return byte;
}

void Console::skipLine() {
    for (;;) {
        const std::uint8_t byte = peekInput();
        input_.advance();
        if (byte == 13) {
            if (!input_.usedUp() && input_.peek() == 10) input_.advance();
            return;
        }
    }
}

std::uint8_t Console::waitKey() {
    if (pendingScanCode_) {
        checkInterrupt();
        return *std::exchange(pendingScanCode_, std::nullopt);
    }
    const PcKey key = nextKey();
    if (key.extended()) pendingScanCode_ = key.scanCode;
    return key.byte;
}

PcKey Console::waitWholeKey() {
    if (pendingScanCode_) {
        checkInterrupt();
        return extendedKey(*std::exchange(pendingScanCode_, std::nullopt));
    }
    return nextKey();
}

// Sleeps until a key, a mouse report or an interrupt comes, unless the poll cycles must go on:
// the button is held, or a report came since the last test, which the whole of a cycle has not
// looked at yet.
bool Console::keyWaiting() {
    checkInterrupt();
    if (peeked_ || pendingScanCode_) return true;
    presentScreen();
    const MouseReport pointer = terminal_.mouse();
    const bool reportSinceLastTest = pointer.serial != testedSerial_;
    testedSerial_ = pointer.serial;
    const std::chrono::milliseconds wait = pointer.leftDown      ? kHeldButtonSlice
                                           : reportSinceLastTest ? std::chrono::milliseconds(0)
                                                                 : untilInput;
    std::optional<KeyInput> input = terminal_.pollInput(wait);
    checkInterrupt();
    if (!input) return false;
    if (const auto* key = std::get_if<PcKey>(&*input)) {
        peeked_ = *key;
        return true;
    }
    refusePaste();
    return false;
}

void Console::pause(int milliseconds) {
    checkInterrupt();
    presentScreen();
    if (milliseconds > 0) terminal_.sleepFor(std::chrono::milliseconds(milliseconds));
}

void Console::presentScreen() {
    terminal_.present(screen_);
}

void Console::restoreScreen(const Screen& earlier) {
    screen_.restore(earlier);
}

bool Console::waitForReadable(int descriptor, std::chrono::milliseconds maxWait) {
    checkInterrupt();
    presentScreen();
    const bool readable = terminal_.waitForReadable(descriptor, maxWait);
    checkInterrupt();
    return readable;
}

CalendarTime Console::readClock() {
    return terminal_.localTime();
}

}  // namespace merlanto
