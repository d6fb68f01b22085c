/*
 * Pins down the exact text that the escaping helpers give for HTML, JSON, form queries and links.
 */
#include "web/html_text.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace merlanto {
namespace {

TEST(HtmlText, EscapesEveryCharacterThatCouldOpenMarkup) {
    EXPECT_EQ(escapedHtml("<script>alert('x')</script>"),
              "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;");
    EXPECT_EQ(escapedHtml("<img src=x onerror=\"alert(1)\">"),
              "&lt;img src=x onerror=&quot;alert(1)&quot;&gt;");
    EXPECT_EQ(escapedHtml("Tom & Jerry"), "Tom &amp; Jerry");
    // Input is treated as plain text, so an entity already in it is escaped again.
    EXPECT_EQ(escapedHtml("&amp;"), "&amp;amp;");
    EXPECT_EQ(escapedHtml("Año ░"), "Año ░");
}

TEST(JsonText, EscapesQuotesBackslashesAndControls) {
    std::string json;
    appendJsonString(json, "Actor \"Uno\" \\ año\x01\n</script>");
    EXPECT_EQ(json, R"("Actor \"Uno\" \\ año\u0001\u000a</script>")");
    EXPECT_EQ(nlohmann::json::parse(json), "Actor \"Uno\" \\ año\x01\n</script>");
    std::string number;
    appendNumber(number, -2147483648LL);
    EXPECT_EQ(number, "-2147483648");
}

TEST(HtmlText, EncodesAQueryValueAsAFormDoes) {
    EXPECT_EQ(urlEncoded("el año"), "el+a%C3%B1o");
    EXPECT_EQ(urlEncoded("a&b=c+d/e?#%"), "a%26b%3Dc%2Bd%2Fe%3F%23%25");
    EXPECT_EQ(urlEncoded("Az09-_.~"), "Az09-_.~");
}

TEST(HtmlText, LinksCarryOnlyTheParametersGiven) {
    // A parameter with an empty value is dropped, and when none is left the question mark goes
    // too.
    EXPECT_EQ(linkWith("/", {{"q", "ana"}, {"genre", ""}, {"page", "2"}}), "/?q=ana&page=2");
    EXPECT_EQ(linkWith("/games", {{"q", ""}}), "/games");
}

}  // namespace
}  // namespace merlanto
