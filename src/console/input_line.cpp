/*
 * Builds one typed line in place and, separately, turns a text token into a 32-bit number. The
 * editing loop asks for keys or pastes until Enter, storing and echoing each accepted byte
 * together so that the screen keeps step with the buffer. The length and read position change only
 * on Enter, so a reader gets the finished line from its start. The number parser shares no state
 * with the editor.
 */
#include "console/input_line.h"

#include <string>
#include <variant>

#include "console/pc_keys.h"

namespace merlanto {

namespace {

bool printable(std::uint8_t byte) {
    return byte >= 32;
}

}  // namespace

void InputLine::edit(const std::function<KeyInput()>& nextInput,
                     const std::function<void(std::uint8_t)>& echo) {
    // The characters of the line being replaced, for recall.
    std::string previous;
    // Copied first because typing overwrites the same buffer. Before the first line the length is
    // 0, so there is nothing to recall.
    for (std::size_t i = 0; i < length_ && bytes_[i] != keys::enter; ++i) {
        previous.push_back(static_cast<char>(bytes_[i]));
    }

    std::size_t typed = 0;
    // Checks no bound itself: callers must make sure that `typed` is below `longestLine`.
    auto append = [&](std::uint8_t byte) {
        bytes_[typed++] = byte;
        echo(byte);
    };
    // Needs `typed` above 0, or the unsigned count would wrap. The space between the two
    // backspaces blanks the character on the screen.
    auto removeLast = [&] {
        --typed;
        echo(keys::backspace);
        echo(' ');
        echo(keys::backspace);
    };
    // The typed count is also the index into the old line: after "HELLO", typing "JA" and
    // recalling one gives "JAL", recalling all "JALLO". False ends the Ctrl-F loop.
    auto recallOne = [&] {
        if (typed >= previous.size() || typed >= longestLine) return false;
        const auto byte = static_cast<std::uint8_t>(previous[typed]);
        if (!printable(byte)) return false;
        append(byte);
        return true;
    };

    for (;;) {
        const KeyInput input = nextInput();
        if (const auto* paste = std::get_if<Paste>(&input)) {
            // Only the first line: a pasted line end is no Enter, and what follows it would be
            // answers to questions not yet asked.
            for (const char c : paste->text) {
                const auto byte = static_cast<std::uint8_t>(c);
                if (byte == keys::enter || byte == keys::lineFeed) break;
                if (printable(byte) && typed < longestLine) append(byte);
            }
            continue;
        }
        const PcKey pressed = std::get<PcKey>(input);
        // Extended keys do nothing while a line is edited.
        if (pressed.extended()) continue;
        const std::uint8_t key = pressed.byte;
        switch (key) {
            case keys::backspace:
            case keys::ctrlS:
                if (typed > 0) removeLast();
                break;
            case keys::escape:
            case keys::ctrlA:
                while (typed > 0)
                    removeLast();
                break;
            case keys::ctrlD:
                recallOne();
                break;
            case keys::ctrlF:
                while (recallOne()) {
                }
                break;
            case keys::enter:
                echo(keys::enter);
                echo(keys::lineFeed);
                // `typed` is at most 126 here, so the line end fits in the last two bytes.
                bytes_[typed] = keys::enter;
                bytes_[typed + 1] = keys::lineFeed;
                length_ = typed + 2;
                position_ = 0;
                return;
            default:
                if (printable(key) && typed < longestLine) append(key);
                break;
        }
    }
}

std::optional<std::int32_t> parseNumberToken(std::string_view token) {
    std::size_t i = 0;
    bool negative = false;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) {
        negative = token[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < token.size() && token[i] == '$') {
        base = 16;
        ++i;
    }
    // Rejects an empty token, a lone sign and a lone "$".
    if (i >= token.size()) return std::nullopt;

    std::int64_t value = 0;
    constexpr std::int64_t limit = std::int64_t{1} << 31;  // magnitude of the most negative value
    for (; i < token.size(); ++i) {
        const char c = token[i];
        int digit = -1;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (base == 16 && c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        }
        if (digit < 0) return std::nullopt;
        value = value * base + digit;
        // Checked after each digit, so a long token cannot overflow the 64-bit value.
        if (value > limit) return std::nullopt;
    }
    if (negative) value = -value;
    // The positive side ends one lower: "-2147483648" passes, "2147483648" stops here.
    if (value > limit - 1) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

}  // namespace merlanto
