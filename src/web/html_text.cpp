/*
 * Builds pages, links and JSON by adding text to a string the caller owns, keeping what it already
 * holds. The HTML and JSON writers copy whole runs of ordinary bytes and stop only at a byte that
 * needs escaping. A link takes another path: each value that is not empty is percent-encoded and
 * joined to the path.
 */
#include "web/html_text.h"

#include <array>
#include <charconv>

namespace merlanto {

namespace {

// Indexed by byte value. A character added here also needs its own branch in appendEscapedHtml, or
// it comes out as "&#39;".
constexpr std::array<bool, 256> needsEscaping = [] {
    std::array<bool, 256> table{};
    for (const unsigned char c : std::string_view("&<>\"'"))
        table[c] = true;
    return table;
}();

}  // namespace

void appendEscapedHtml(std::string& out, std::string_view text) {
    // The runs between the characters to escape go in whole.
    const char* at = text.data();
    const char* const end = at + text.size();
    const char* run = at;
    for (; at != end; ++at) {
        // Where char is signed, a UTF-8 byte from 0x80 up would otherwise give a negative index.
        const auto c = static_cast<unsigned char>(*at);
        if (!needsEscaping[c]) continue;
        out.append(run, at);
        out.append(c == '&'   ? "&amp;"
                   : c == '<' ? "&lt;"
                   : c == '>' ? "&gt;"
                   : c == '"' ? "&quot;"
                              : "&#39;");
        run = at + 1;
    }
    out.append(run, end);
}

void appendJsonString(std::string& out, std::string_view text) {
    constexpr std::string_view hex = "0123456789abcdef";
    out += '"';
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Bytes from 0x80 up pass unchanged, so UTF-8 sequences stay whole.
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out.append(text.substr(run, i - run));
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else {
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        }
        run = i + 1;
    }
    out.append(text.substr(run));
    out += '"';
}

void appendNumber(std::string& out, std::int64_t number) {
    // The longest value, "-9223372036854775808", takes 20 characters, so the conversion cannot run
    // out of room.
    char digits[24];
    const auto [end, failure] = std::to_chars(digits, digits + sizeof digits, number);
    out.append(digits, end);
}

std::string escapedHtml(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    appendEscapedHtml(out, text);
    return out;
}

std::string urlEncoded(std::string_view text) {
    constexpr std::string_view hex = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
            (byte >= '0' && byte <= '9') || c == '-' || c == '_' || c == '.' || c == '~') {
            out += c;
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            // Each byte is encoded by itself: "ñ" in UTF-8 is C3 B1 and becomes "%C3%B1".
            out += hex[byte >> 4];
            out += hex[byte & 0x0F];
        }
    }
    return out;
}

std::string linkWith(std::string_view path,
                     const std::vector<std::pair<std::string_view, std::string>>& parameters) {
    std::string link(path);
    char separator = '?';
    for (const auto& [name, value] : parameters) {
        if (value.empty()) continue;
        link += separator;
        link += name;
        link += '=';
        link += urlEncoded(value);
        // Changed only after a parameter is written, so skipped empty ones before it still leave
        // '?' for the first.
        separator = '&';
    }
    return link;
}

}  // namespace merlanto
