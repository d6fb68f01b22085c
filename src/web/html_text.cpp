#include "web/html_text.h"

#include <array>

namespace merlanto {

namespace {

constexpr std::array<bool, 256> needsEscaping = [] {
    std::array<bool, 256> table{};
    for (const unsigned char c : std::string_view("&<>\"'"))
        table[c] = true;
    return table;
}();

}  // namespace

void appendEscapedHtml(std::string& out, std::string_view text) {
    // The runs between the characters to escape go in whole.
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!needsEscaping[static_cast<unsigned char>(text[i])]) continue;
        std::string_view escaped;
        switch (text[i]) {
            case '&':
                escaped = "&amp;";
                break;
            case '<':
                escaped = "&lt;";
                break;
            case '>':
                escaped = "&gt;";
                break;
            case '"':
                escaped = "&quot;";
                break;
            case '\'':
                escaped = "&#39;";
                break;
            default:
                continue;
        }
        out.append(text.substr(run, i - run));
        out.append(escaped);
        run = i + 1;
    }
    out.append(text.substr(run));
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
        separator = '&';
    }
    return link;
}

}  // namespace merlanto
