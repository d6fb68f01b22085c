// Text put into a page, a link or a JSON answer: every stored text is escaped, so a title
// holding "<script>" shows as those letters and runs nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace merlanto {

// For the text of an element and for an attribute value in double or single quotes.
void appendEscapedHtml(std::string& out, std::string_view text);
std::string escapedHtml(std::string_view text);

// A JSON string, quotes included, of a UTF-8 text.
void appendJsonString(std::string& out, std::string_view text);

// A number in decimal.
void appendNumber(std::string& out, std::int64_t number);

// One value of a query string, as a form sends it (blanks as '+').
std::string urlEncoded(std::string_view text);

// "/?q=ana&page=2" from the path and the parameters whose value is not empty.
std::string linkWith(std::string_view path,
                     const std::vector<std::pair<std::string_view, std::string>>& parameters);

}  // namespace merlanto
