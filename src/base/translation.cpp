/*
 * Looks messages up through gettext in this program's domain, and separately puts values into a
 * pattern, so the lookup sees the text before any value is in it.
 */
#include "base/translation.h"

#include <libintl.h>

#include <vector>

namespace merlanto {

const char* tr(const char* english) {
    return ::dgettext(translationDomain, english);
}

// Adding 1 before negating keeps the lowest long long from overflowing: -3 becomes -(-2) + 1 = 3.
const char* trPlural(const char* singular, const char* plural, long long count) {
    // The catalogue's plural rule takes an unsigned long; a count beyond it is plural anyway.
    const unsigned long n = count < 0 ? static_cast<unsigned long>(-(count + 1)) + 1
                                      : static_cast<unsigned long>(count);
    return ::dngettext(translationDomain, singular, plural, n);
}

std::string trText(std::string_view english) {
    // gettext answers an empty text with the catalogue's header, so it is not asked.
    if (english.empty()) return {};
    const std::string text(english);
    return tr(text.c_str());
}

std::string filled(std::string_view pattern, std::initializer_list<std::string_view> values) {
    const std::vector<std::string_view> given(values);
    std::string text;
    text.reserve(pattern.size() + 32);
    for (std::size_t at = 0; at < pattern.size(); ++at) {
        // With two values given, {3} stays as typed. Inserted values are not searched for
        // placeholders.
        const bool placeholder = pattern[at] == '{' && at + 2 < pattern.size() &&
                                 pattern[at + 1] >= '1' && pattern[at + 1] <= '9' &&
                                 pattern[at + 2] == '}';
        const std::size_t index = placeholder ? static_cast<std::size_t>(pattern[at + 1] - '1') : 0;
        if (placeholder && index < given.size()) {
            text += given[index];
            at += 2;
        } else {
            text += pattern[at];
        }
    }
    return text;
}

}  // namespace merlanto
