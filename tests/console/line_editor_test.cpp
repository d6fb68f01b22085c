// The line editor: what each key does to the line and to the screen.
#include <gtest/gtest.h>

#include "console/console.h"
#include "support/console_test.h"
#include "support/screen_text.h"
#include "support/scripted_terminal.h"

namespace merlanto {
namespace {

using test::cursorColumnInWindow;
using test::cursorRowInWindow;
using test::Key;
using test::rowText;

class LineEditor : public test::ConsoleTest {
  protected:
    // Input starts at column 1 of row 5, so a test's first, second and third lines echo on rows 5,
    // 6 and 7.
    void SetUp() override { console.moveCursor(1, 5); }
    std::string answer() {
        // 200 is above the editor's 126-character limit, so this read doesn't shorten the line;
        // skipLine then finishes it, and the next call gets the following one.
        std::string text = console.readText(200);
        console.skipLine();
        return text;
    }
};

TEST_F(LineEditor, BackspaceAndCtrlSRemoveTheLastCharacter) {
    // Byte 19 is Ctrl-S: abc loses c, then b, and x makes ax. The blanks expected after it show
    // that removed characters are also erased on screen.
    terminal.type("abc").key(Key::Backspace).byte(19).type("x").key(Key::Enter);
    EXPECT_EQ(answer(), "ax");
    EXPECT_EQ(rowText(console.screen(), 5, 1, 4), "ax  ");
}

TEST_F(LineEditor, BackspaceOnAnEmptyLineDoesNothing) {
    terminal.key(Key::Backspace).type("a").key(Key::Enter);
    EXPECT_EQ(answer(), "a");
    EXPECT_EQ(rowText(console.screen(), 5, 1, 1), "a");
}

TEST_F(LineEditor, EscapeAndCtrlAClearTheLine) {
    terminal.type("abc").key(Key::Escape).type("de").byte(1).type("f").key(Key::Enter);
    EXPECT_EQ(answer(), "f");
    EXPECT_EQ(rowText(console.screen(), 5, 1, 3), "f  ");
}

TEST_F(LineEditor, CtrlDAndCtrlFRecallThePreviousLine) {
    // On line two Ctrl-F (6) completes pe with the rest, licula; on line three each Ctrl-D (4)
    // recalls one character, giving pe.
    terminal.line("pelicula").type("pe").byte(6).key(Key::Enter).byte(4).byte(4).key(Key::Enter);
    EXPECT_EQ(answer(), "pelicula");
    EXPECT_EQ(answer(), "pelicula");
    EXPECT_EQ(answer(), "pe");
    EXPECT_EQ(rowText(console.screen(), 7, 1, 3), "pe ");
}

TEST_F(LineEditor, RecallStopsAtTheEndOfTheShorterPreviousLine) {
    // Four typed characters already reach past the two of ab, so neither recall key has anything
    // to add.
    terminal.line("ab").type("abcd").byte(4).byte(6).key(Key::Enter);
    EXPECT_EQ(answer(), "ab");
    EXPECT_EQ(answer(), "abcd");
}

TEST_F(LineEditor, ExtendedKeysAndControlBytesChangeNothing) {
    terminal.type("a").key(Key::Left).key(Key::Up).key(Key::Delete).byte(26).byte(2).type("b");
    terminal.key(Key::Enter);
    EXPECT_EQ(answer(), "ab");
    EXPECT_EQ(rowText(console.screen(), 5, 1, 3), "ab ");
}

TEST_F(LineEditor, TheLineHoldsAt126Characters) {
    terminal.type(std::string(130, 'z')).key(Key::Enter);
    EXPECT_EQ(answer(), std::string(126, 'z'));
}

TEST_F(LineEditor, EnterEndsTheLineWithCarriageReturnAndLineFeed) {
    terminal.line("hola");
    answer();
    EXPECT_EQ(cursorRowInWindow(console.screen()), 6);
    EXPECT_EQ(cursorColumnInWindow(console.screen()), 1);
}

TEST_F(LineEditor, EchoUsesTheCurrentColours) {
    console.setTextColor(10);
    console.setBackground(2);
    terminal.line("x");
    answer();
    // Background 2 sits in the high four bits and text colour 10 in the low four: 2 * 16 + 10 =
    // 0x2A.
    EXPECT_EQ(console.screen().cell(1, 5).attribute, 0x2A);
}

}  // namespace
}  // namespace merlanto
