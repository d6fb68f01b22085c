// Fuzz target: the number token converter against a plain reference on 64-bit integers.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "console/input_line.h"

namespace {

// The sign must come before the $, so "-$1F" gives -31 while "$-1F" gives nothing.
std::optional<std::int64_t> reference(std::string_view token) {
    std::size_t i = 0;
    bool negative = false;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
    int base = 10;
    if (i < token.size() && token[i] == '$') {
        base = 16;
        ++i;
    }
    // An empty token, a lone sign or a lone $ has no digits and is no number.
    if (i == token.size()) return std::nullopt;
    std::int64_t value = 0;
    for (; i < token.size(); ++i) {
        const char c = token[i];
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        if (digit < 0) return std::nullopt;
        // The limit below holds value to 2^40 before each further digit, so this step cannot
        // overflow 64 bits, however long the token.
        value = value * base + digit;
        if (value > (std::int64_t{1} << 40)) return std::nullopt;  // far outside either way
    }
    value = negative ? -value : value;
    // Checked after the sign is applied: -2147483648 is accepted, 2147483648 is not.
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view token(reinterpret_cast<const char*>(data), size > 32 ? 32 : size);
    const auto got = merlanto::parseNumberToken(token);
    const auto expected = reference(token);
    // Both must agree on refusal before the values can be compared.
    if (got.has_value() != expected.has_value()) std::abort();
    if (got && *got != *expected) std::abort();
    return 0;
}
