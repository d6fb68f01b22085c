// The terminal type the program is started under: one it cannot draw on is refused with a
// message that names TERM and what to set; control strings reach the terminal without their
// padding marks.
#include "console/terminal_description.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace merlanto {
namespace {

// A terminal type that must be refused, with the part of the message particular to its reason.
struct Refusal {
    const char* term;
    const char* says;
};

class RefusedType : public ::testing::TestWithParam<Refusal> {};

TEST_P(RefusedType, NamesTermAndWhatToSet) {
    try {
        // Construction itself must throw. If it does not, FAIL records the failure and returns
        // from the test body, so the handler below is not involved.
        const TerminalDescription description(GetParam().term);
        FAIL() << "the type was taken";
    } catch (const std::runtime_error& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find(GetParam().says), std::string::npos) << message;
        EXPECT_NE(message.find("TERM"), std::string::npos) << message;
        EXPECT_NE(message.find("TERM=xterm-256color"), std::string::npos) << message;
    }
}

// The three reasons for refusal: no type given, a type the terminal database lacks, and a known
// type without cursor positioning.
INSTANTIATE_TEST_SUITE_P(Each, RefusedType,
                         ::testing::Values(Refusal{"", "falta la variable TERM"},
                                           Refusal{"nosuch", "no se conoce el terminal \"nosuch\""},
                                           Refusal{"dumb", "no puede situar el cursor"}));

TEST(TerminalDescription, AKnownTypeGivesItsStringsAndKeys) {
    const TerminalDescription description("xterm-256color");
    // Row and column are passed counting from 0, while the terminal counts from 1, so 2 and 9 come
    // out as 3 and 10.
    EXPECT_EQ(description.withParameters("cup", 2, 9), "\033[3;10H");
    EXPECT_EQ(description.number("colors"), 256);
    EXPECT_TRUE(description.flag("bce"));
    // An absent string capability reads as empty text instead of raising an error.
    EXPECT_EQ(description.text("nosuchcapability"), "");
    EXPECT_TRUE(description.reportsMouse());
    bool up = false;
    // The order of the key strings is not relied on; the up arrow's sequence may stand anywhere
    // among them.
    for (const KeyString& key : description.keyStrings())
        up = up || key.bytes == "\033OA";
    EXPECT_TRUE(up);
}

TEST(TerminalDescription, PaddingMarksNeverReachTheTerminal) {
    // A mark goes from "$<" to the closing ">", along with any "*" or "/" in it. The text on both
    // sides is joined, while a lone "$" or an unclosed "$<" stays as it is.
    EXPECT_EQ(withoutPadding("\033[?5h$<100/>\033[?5l"), "\033[?5h\033[?5l");
    EXPECT_EQ(withoutPadding("\033[H\033[J$<50*>"), "\033[H\033[J");
    EXPECT_EQ(withoutPadding("$5 and $<"), "$5 and $<");
}

}  // namespace
}  // namespace merlanto
