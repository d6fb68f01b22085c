// Text put into a page or a link: every stored text is escaped, so a title holding "<script>"
// shows as those letters and runs nothing.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace merlanto {

// For the text of an element and for an attribute value in double or single quotes.
void appendEscapedHtml(std::string& out, std::string_view text);
std::string escapedHtml(std::string_view text);

// One value of a query string, as a form sends it (blanks as '+').
std::string urlEncoded(std::string_view text);

// "/?q=ana&page=2" from the path and the parameters whose value is not empty.
std::string linkWith(std::string_view path,
                     const std::vector<std::pair<std::string_view, std::string>>& parameters);

}  // namespace merlanto
