// The terminal type the program is started under: one it cannot draw on is refused with a
// message that names TERM and what to set; every capability the program uses is read under a
// name real descriptions have; control strings reach the terminal without their padding marks.
#include "console/terminal_description.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <stdexcept>
#include <string>

namespace merlanto {
namespace {

// A terminal type that must be refused, with the part of the message particular to its reason.
struct Refusal {
    const char* term;
    const char* says;
};

// The case's name in the test's name, which CTest lists.
void PrintTo(const Refusal& c, std::ostream* out) {
    *out << "TERM=\"" << c.term << '"';
}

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
    EXPECT_EQ(description.withParameters(TextCapability::cursorAddress, 2, 9), "\033[3;10H");
    EXPECT_EQ(description.number(NumberCapability::colours), 256);
    EXPECT_TRUE(description.flag(FlagCapability::backgroundErase));
    EXPECT_EQ(description.text(TextCapability::keyUp), "\033OA");
    EXPECT_TRUE(description.reportsMouse());
    bool up = false;
    for (const KeyString& key : description.keyStrings())
        up = up || key.bytes == "\033OA";
    EXPECT_TRUE(up);
}

// Each capability of the tables is described by at least one of these real types (xterm-256color
// lacks enacs, which tmux and the Linux console have), so a misspelt name, which none has, fails
// here instead of reading as nothing on every terminal.
TEST(TerminalDescription, EveryCapabilityOfTheTablesIsReadUnderARealName) {
    const TerminalDescription xterm("xterm-256color");
    const TerminalDescription tmux("tmux-256color");
    const TerminalDescription linuxConsole("linux");
    const TerminalDescription* const types[] = {&xterm, &tmux, &linuxConsole};
    const auto anyType = [&types](const auto& has) {
        return std::any_of(std::begin(types), std::end(types),
                           [&has](const TerminalDescription* type) { return has(*type); });
    };
    for (const auto& entry : kTextCapabilityNames) {
        const TextCapability capability = entry.capability;
        EXPECT_TRUE(anyType([capability](const TerminalDescription& type) {
            return !type.text(capability).empty();
        })) << entry.name;
    }
    for (const auto& entry : kNumberCapabilityNames) {
        const NumberCapability capability = entry.capability;
        EXPECT_TRUE(anyType([capability](const TerminalDescription& type) {
            return type.number(capability) >= 0;
        })) << entry.name;
    }
    for (const auto& entry : kFlagCapabilityNames) {
        const FlagCapability capability = entry.capability;
        EXPECT_TRUE(anyType([capability](const TerminalDescription& type) {
            return type.flag(capability);
        })) << entry.name;
    }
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
