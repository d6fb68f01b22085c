// A paste at the console: at a line it types its first line and no Enter, as far as the line has
// room; where a key is read it is no key, and only the bell says it was refused.
#include <gtest/gtest.h>

#include <string>

#include "base/cp437.h"
#include "console/console.h"
#include "support/console_test.h"
#include "support/pasted_lines.h"
#include "support/screen_text.h"
#include "support/scripted_terminal.h"

namespace merlanto {
namespace {

using test::Key;
using test::rowText;

class Pasting : public test::ConsoleTest {
  protected:
    std::string answer() {
        std::string text = console.readText(200);
        console.skipLine();
        return text;
    }
};

TEST_F(Pasting, AtALineThePasteTypesItsFirstLineAndNoEnter) {
    console.moveCursor(1, 5);
    terminal.type("ab").paste("c\td\x1b[Añ\r\nsecond\r\nthird\n").type("e").key(Key::Enter);
    EXPECT_EQ(answer(), std::string("abcd[Añe"_cp));
    EXPECT_EQ(rowText(screen(), 5, 1, 11), "abcd[Añe   ");
    EXPECT_EQ(terminal.bells(), 0);
    EXPECT_TRUE(terminal.scriptDone());
}

TEST_F(Pasting, ALineEndInAPasteIsNoEnter) {
    terminal.paste("7\r\n8\r\n");
    EXPECT_THROW(console.readNumber(), test::ScriptEnded);
}

TEST_F(Pasting, ThePasteFillsTheLineOnlyAsFarAsTypingWould) {
    terminal.type(std::string(120, 'a')).paste(std::string(20, 'b') + "\n").key(Key::Enter);
    EXPECT_EQ(answer(), std::string(120, 'a') + std::string(6, 'b'));
}

TEST_F(Pasting, TenKilobytesOfLinesTypeOnlyTheFirst) {
    terminal.paste(test::pastedLines()).key(Key::Enter).line("next");
    EXPECT_EQ(answer(), test::firstPastedLineAsTyped());
    EXPECT_EQ(answer(), "next");
}

TEST_F(Pasting, AKeyWaitDropsThePasteWithTheBell) {
    terminal.paste("s\r").byte('n');
    EXPECT_EQ(console.waitKey(), 'n');
    EXPECT_EQ(terminal.bells(), 1);
}

TEST_F(Pasting, AWholeKeyWaitDropsThePasteWithTheBell) {
    terminal.paste(test::pastedLines()).key(Key::Escape);
    EXPECT_EQ(console.waitWholeKey(), ordinaryKey(keys::escape));
    EXPECT_EQ(terminal.bells(), 1);
}

TEST_F(Pasting, AKeyTestDropsThePasteWithTheBellAndFindsNoKey) {
    terminal.paste("1\r").byte('x');
    EXPECT_FALSE(console.keyWaiting());
    EXPECT_EQ(terminal.bells(), 1);
    EXPECT_TRUE(console.keyWaiting());
    EXPECT_EQ(console.waitKey(), 'x');
    EXPECT_EQ(terminal.bells(), 1);
}

}  // namespace
}  // namespace merlanto
