#include "console/input_line.h"

#include <string>

namespace merlanto {

namespace {

constexpr std::uint8_t kExtended = 0;
constexpr std::uint8_t kCtrlA = 1;
constexpr std::uint8_t kCtrlD = 4;
constexpr std::uint8_t kCtrlF = 6;
constexpr std::uint8_t kBackspace = 8;
constexpr std::uint8_t kEnter = 13;
constexpr std::uint8_t kLineFeed = 10;
constexpr std::uint8_t kCtrlS = 19;
constexpr std::uint8_t kEscape = 27;

bool printable(std::uint8_t byte) {
    return byte >= 32;
}

}  // namespace

void InputLine::edit(const std::function<std::uint8_t()>& nextKey,
                     const std::function<void(std::uint8_t)>& echo) {
    // The characters of the line being replaced, for recall.
    std::string previous;
    for (std::size_t i = 0; i < length_ && bytes_[i] != kEnter; ++i) {
        previous.push_back(static_cast<char>(bytes_[i]));
    }

    std::size_t typed = 0;
    auto append = [&](std::uint8_t byte) {
        bytes_[typed++] = byte;
        echo(byte);
    };
    auto removeLast = [&] {
        --typed;
        echo(kBackspace);
        echo(' ');
        echo(kBackspace);
    };
    auto recallOne = [&] {
        if (typed >= previous.size() || typed >= longestLine) return false;
        const auto byte = static_cast<std::uint8_t>(previous[typed]);
        if (!printable(byte)) return false;
        append(byte);
        return true;
    };

    for (;;) {
        const std::uint8_t key = nextKey();
        switch (key) {
            case kExtended:
                nextKey();  // the scan code: extended keys do nothing while a line is edited
                break;
            case kBackspace:
            case kCtrlS:
                if (typed > 0) removeLast();
                break;
            case kEscape:
            case kCtrlA:
                while (typed > 0)
                    removeLast();
                break;
            case kCtrlD:
                recallOne();
                break;
            case kCtrlF:
                while (recallOne()) {
                }
                break;
            case kEnter:
                echo(kEnter);
                echo(kLineFeed);
                bytes_[typed] = kEnter;
                bytes_[typed + 1] = kLineFeed;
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
        if (value > limit) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > limit - 1) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

}  // namespace merlanto
