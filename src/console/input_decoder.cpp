#include "console/input_decoder.h"

#include <algorithm>

#include "base/cp437.h"
#include "console/key_sequences.h"
#include "console/pc_keys.h"
#include "console/utf8_steps.h"

namespace merlanto {

namespace {

constexpr std::uint8_t kEsc = 27;
constexpr std::uint8_t kDelete = 127;

}  // namespace

InputDecoder::InputDecoder(std::vector<KeyString> terminalKeys) {
    for (KeyString& key : terminalKeys) {
        const std::string_view bytes = key.bytes;
        const bool sequence = bytes.size() >= 3 && bytes.size() <= kLongestSequence &&
                              (bytes[1] == '[' || bytes[1] == 'O');
        const bool escapeAndKey = bytes.size() == 2 && bytes[1] != '[' && bytes[1] != 'O';
        if (!bytes.empty() && bytes[0] == '\033' && (sequence || escapeAndKey)) {
            terminalKeys_.push_back(std::move(key));
        }
    }
}

void InputDecoder::feed(std::span<const std::uint8_t> bytes, InputTime readAt) {
    for (const std::uint8_t byte : bytes)
        take(byte, readAt);
}

void InputDecoder::feed(std::string_view bytes, InputTime readAt) {
    for (const char byte : bytes)
        take(static_cast<std::uint8_t>(byte), readAt);
}

void InputDecoder::settle(InputTime now) {
    if (state_ == State::idle || now < deadline_) return;
    switch (state_) {
        case State::escape:
            emitKey(ordinaryKey(keys::escape));
            break;
        case State::singleShift:
            // "\eO" and nothing more is Alt with the capital O.
            if (held_.size() == 2) emitScanCode(scan::altOf('O'));
            break;
        case State::utf8:
            emitLatin1(held_);
            break;
        case State::paste:
            events_.push_back(Paste{paste_.finish()});
            break;
        default:
            break;  // a begun sequence that never ended: dropped
    }
    dropHeld();
}

void InputDecoder::noteResize(int rows, int columns) {
    events_.push_back(Resize{rows, columns});
}

void InputDecoder::forgetHeld() {
    dropHeld();
}

std::optional<InputTime> InputDecoder::deadline() const {
    if (state_ == State::idle) return std::nullopt;
    return deadline_;
}

std::optional<InputEvent> InputDecoder::next() {
    if (events_.empty()) return std::nullopt;
    InputEvent event = events_.front();
    events_.pop_front();
    return event;
}

void InputDecoder::take(std::uint8_t byte, InputTime at) {
    switch (state_) {
        case State::idle:
            start(byte, at);
            return;
        case State::escape:
            afterEscape(byte, at);
            return;
        case State::controlSequence:
            inControlSequence(byte, at);
            return;
        case State::singleShift:
            inSingleShift(byte, at);
            return;
        case State::x10Mouse:
            inX10Mouse(byte, at);
            return;
        case State::linuxFunction:
            inLinuxFunction(byte, at);
            return;
        case State::utf8:
            inUtf8(byte, at);
            return;
        case State::paste:
            inPaste(byte, at);
            return;
    }
}

void InputDecoder::start(std::uint8_t byte, InputTime at) {
    if (byte == kEsc) {
        hold(byte, State::escape, at + kEscapeWait);
        return;
    }
    utf8Length_ = utf8LengthOf(byte);
    if (utf8Length_ > 0) {
        hold(byte, State::utf8, at + kSequenceWait);
        return;
    }
    // Any other byte stands alone: ASCII, or a Latin-1 letter outside UTF-8.
    emitCharacter(byte);
}

// Esc alone, Alt with a letter or digit, or the start of a key or report sequence.
void InputDecoder::afterEscape(std::uint8_t byte, InputTime at) {
    if (byte == '[') {
        hold(byte, State::controlSequence, at + kSequenceWait);
        return;
    }
    if (byte == 'O') {
        hold(byte, State::singleShift, at + kSequenceWait);
        return;
    }
    if (byte == kEsc) {
        emitKey(ordinaryKey(keys::escape));
        dropHeld();
        hold(byte, State::escape, at + kEscapeWait);
        return;
    }
    held_.push_back(static_cast<char>(byte));
    if (matchTerminalKey()) {  // a two-byte key of the terminal's own, such as "\e\t"
        dropHeld();
        return;
    }
    const int alt = byte < 0x80 ? scan::altOf(static_cast<char32_t>(byte)) : -1;
    dropHeld();
    if (alt >= 0) {
        emitScanCode(alt);
        return;
    }
    emitKey(ordinaryKey(keys::escape));
    start(byte, at);
}

void InputDecoder::inControlSequence(std::uint8_t byte, InputTime at) {
    if (held_.size() == 2 && byte == 'M') {  // "\e[M": a report in the X10 form follows
        hold(byte, State::x10Mouse, at + kSequenceWait);
        return;
    }
    if (held_.size() == 2 && byte == '[') {  // "\e[[": the Linux console's F1 to F5
        hold(byte, State::linuxFunction, at + kSequenceWait);
        return;
    }
    if (isParameterByte(byte) || isIntermediateByte(byte)) {
        holdInside(byte, State::controlSequence, at);
        return;
    }
    if (isFinalByte(byte)) {
        held_.push_back(static_cast<char>(byte));
        const bool pasteBegins = !broken_ && held_ == kPasteStart;
        if (!broken_ && !pasteBegins) completeControlSequence();
        dropHeld();
        if (pasteBegins) {
            state_ = State::paste;
            pasteEnds_ = at + kPasteWait;
            deadline_ = pasteEnds_;
        }
        return;
    }
    // A control byte or one of 127-255 cannot stand inside: the sequence is broken and dropped,
    // and the byte is read afresh (an Esc begins the next sequence).
    dropHeld();
    start(byte, at);
}

void InputDecoder::inSingleShift(std::uint8_t byte, InputTime at) {
    if (isParameterByte(byte)) {
        holdInside(byte, State::singleShift, at);
        return;
    }
    if (isFinalByte(byte)) {
        held_.push_back(static_cast<char>(byte));
        if (!broken_) completeSingleShift();
        dropHeld();
        return;
    }
    dropHeld();
    start(byte, at);
}

// Three bytes after "\e[M": button, column and row, each plus 32. None is below 32, so a control
// byte (an Esc) means the report was cut short.
void InputDecoder::inX10Mouse(std::uint8_t byte, InputTime at) {
    if (byte < 32) {
        dropHeld();
        start(byte, at);
        return;
    }
    hold(byte, State::x10Mouse, at + kSequenceWait);
    if (held_.size() < 6) return;
    const int button = static_cast<std::uint8_t>(held_[3]) - 32;
    const int column = static_cast<std::uint8_t>(held_[4]) - 33;
    const int row = static_cast<std::uint8_t>(held_[5]) - 33;
    if (column >= 0 && row >= 0) events_.push_back(MouseButtonReport{button, column, row, false});
    dropHeld();
}

void InputDecoder::inLinuxFunction(std::uint8_t byte, InputTime at) {
    if (byte < 32) {
        dropHeld();
        start(byte, at);
        return;
    }
    if (byte >= 'A' && byte <= 'E') emitScanCode(scan::function(1 + (byte - 'A')));
    dropHeld();
}

void InputDecoder::inUtf8(std::uint8_t byte, InputTime at) {
    const auto lead = static_cast<std::uint8_t>(held_[0]);
    if (!fitsUtf8(lead, held_.size(), byte)) {
        // Not UTF-8 after all: the held bytes are Latin-1 letters, and this byte is read afresh.
        const std::string held = held_;
        dropHeld();
        emitLatin1(held);
        start(byte, at);
        return;
    }
    hold(byte, State::utf8, at + kSequenceWait);
    if (held_.size() < utf8Length_) return;
    const char32_t codePoint = decodeUtf8(held_);
    dropHeld();
    emitCharacter(codePoint);
}

// Everything up to the end marker is pasted text, Esc and control bytes included. Past its
// second, the paste lasts only while its bytes keep coming as a line delivers them.
void InputDecoder::inPaste(std::uint8_t byte, InputTime at) {
    deadline_ = std::max(pasteEnds_, at + kSequenceWait);
    if (!paste_.take(byte)) return;
    events_.push_back(Paste{paste_.finish()});
    state_ = State::idle;
}

void InputDecoder::hold(std::uint8_t byte, State state, InputTime deadline) {
    held_.push_back(static_cast<char>(byte));
    state_ = state;
    deadline_ = deadline;
}

void InputDecoder::holdInside(std::uint8_t byte, State state, InputTime at) {
    if (held_.size() >= kLongestSequence) {
        broken_ = true;  // kept short; the rest is dropped up to its end
        deadline_ = at + kSequenceWait;
    } else {
        hold(byte, state, at + kSequenceWait);
    }
}

void InputDecoder::dropHeld() {
    if (state_ == State::paste) paste_.finish();
    held_.clear();
    state_ = State::idle;
    broken_ = false;
    utf8Length_ = 0;
}

bool InputDecoder::matchTerminalKey() {
    for (const KeyString& key : terminalKeys_) {
        if (key.bytes == held_) {
            emitKey(key.key);
            return true;
        }
    }
    return false;
}

void InputDecoder::completeControlSequence() {
    if (matchTerminalKey()) return;
    const ControlSequence sequence = parseControlSequence(std::string_view(held_).substr(2));
    if (!sequence.wellFormed) return;
    const std::vector<int>& numbers = sequence.numbers;
    if (sequence.prefix == '<') {  // "\e[<b;x;yM" or "...m": a report in the SGR form
        if ((sequence.final == 'M' || sequence.final == 'm') && sequence.intermediates.empty() &&
            numbers.size() == 3 && numbers[0] >= 0 && numbers[1] >= 1 && numbers[2] >= 1) {
            events_.push_back(MouseButtonReport{numbers[0], numbers[1] - 1, numbers[2] - 1,
                                                sequence.final == 'm'});
        }
        return;
    }
    if (sequence.prefix == '?') {  // "\e[?mode;state$y": the answer about one of its modes
        if (sequence.final == 'y' && sequence.intermediates == "$" && numbers.size() == 2 &&
            numbers[0] >= 0 && numbers[1] >= 0) {
            events_.push_back(ModeReport{numbers[0], numbers[1]});
        }
        return;
    }
    if (sequence.prefix != 0 || !sequence.intermediates.empty()) return;
    emitScanCode(scanCodeOfSequence(numbers.empty() ? -1 : numbers[0], sequence.final));
}

// "\eO" and a letter: cursor and function keys in the terminal's application mode.
void InputDecoder::completeSingleShift() {
    if (matchTerminalKey()) return;
    const auto final = static_cast<std::uint8_t>(held_.back());
    if (final == 'M') {
        emitKey(ordinaryKey(keys::enter));
        return;
    }
    emitScanCode(scanCodeOfSequence(-1, final));
}

// A typed character: the few control keys the PC reads otherwise, or its code page 437 byte;
// a character code page 437 lacks is dropped.
void InputDecoder::emitCharacter(char32_t codePoint) {
    switch (codePoint) {
        case keys::extended:
            return;  // a typed NUL would read as the first half of an extended key
        case keys::ctrlC:
            events_.push_back(BreakKey{});
            return;
        case keys::lineFeed:
        case keys::enter:
            emitKey(ordinaryKey(keys::enter));
            return;
        case kDelete:
        case keys::backspace:
            emitKey(ordinaryKey(keys::backspace));
            return;
        default:
            break;
    }
    const int byte = cp437FromUnicode(codePoint);
    if (byte > 0) emitKey(ordinaryKey(static_cast<std::uint8_t>(byte)));
}

void InputDecoder::emitLatin1(std::string_view bytes) {
    for (const char byte : bytes)
        emitCharacter(static_cast<std::uint8_t>(byte));
}

void InputDecoder::emitKey(PcKey key) {
    events_.push_back(key);
}

void InputDecoder::emitScanCode(int scanCode) {
    if (scanCode < 0 || scanCode > 255) return;  // a key the PC keyboard has no code for
    events_.push_back(extendedKey(static_cast<std::uint8_t>(scanCode)));
}

void applyMouseReport(MouseReport& pointer, const MouseButtonReport& report) {
    if ((report.button & 64) != 0) return;  // wheel
    pointer.column = report.column;
    pointer.row = report.row;
    const bool motion = (report.button & 32) != 0;
    const int which = report.button & 3;
    if (report.release || which == 3) {
        if (which == 0 || which == 3) pointer.leftDown = false;
    } else if (!motion && which == 0) {
        pointer.leftDown = true;
        ++pointer.presses;
        pointer.pressColumn = report.column;
        pointer.pressRow = report.row;
    }
    ++pointer.serial;
}

}  // namespace merlanto
