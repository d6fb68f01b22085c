// The three answer readers over the input line: texts, numbers (with refusal of what is no
// number) and characters, each followed by skipLine as every question of the program does.
#include <gtest/gtest.h>

#include "console/console.h"
#include "console/input_line.h"
#include "support/console_test.h"
#include "support/screen_text.h"
#include "support/scripted_terminal.h"

namespace merlanto {
namespace {

using test::cursorRowInWindow;
using test::Key;
using test::rowText;
using test::ScriptEnded;

using AnswerReaders = test::ConsoleTest;

TEST(NumberTokens, ConvertLikeTheShopExpects) {
    struct Case {
        std::string_view token;
        std::optional<std::int32_t> value;
    };
    const Case cases[] = {
        {"42", 42},
        {"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {"2147483647", 2147483647},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"12abc", std::nullopt},
        {"$1F", 31},
        {"$1f", 31},
        {"-$10", -16},
        {"+7", 7},
        {"$7FFFFFFF", 2147483647},
        {"$80000000", std::nullopt},
        {"$", std::nullopt},
        {"-", std::nullopt},
        {"", std::nullopt},
        {"1F", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"0007", 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseNumberToken(c.token), c.value) << "token '" << c.token << "'";
    }
}

TEST_F(AnswerReaders, NumberSkipsBlanksAndDropsTheRestOfTheLine) {
    terminal.line("  42   xyz").line("12 34");
    EXPECT_EQ(console.readNumber(), 42);
    console.skipLine();
    EXPECT_EQ(console.readNumber(), 12);
    console.skipLine();
    EXPECT_EQ(terminal.bells(), 0);
    EXPECT_TRUE(terminal.scriptDone());
}

TEST_F(AnswerReaders, EmptyLineAtANumberPromptEditsAgainOnTheNextRow) {
    console.setWindow(1, 1, 80, 25);
    console.moveCursor(5, 3);
    terminal.key(Key::Enter).line("9");
    EXPECT_EQ(console.readNumber(), 9);
    console.skipLine();
    EXPECT_EQ(rowText(console.screen(), 4, 1, 1), "9");  // editor restarted at column 1, row 4
    EXPECT_EQ(cursorRowInWindow(console.screen()), 5);
    EXPECT_EQ(terminal.bells(), 0);
}

TEST_F(AnswerReaders, ANonNumberIsRefusedWithTheBellAndTypedAgain) {
    console.moveCursor(1, 10);
    terminal.line("12abc").line("2147483648").line("-5");
    EXPECT_EQ(console.readNumber(), -5);
    console.skipLine();
    EXPECT_EQ(terminal.bells(), 2);
    EXPECT_EQ(rowText(console.screen(), 10, 1, 5), "12abc");
    EXPECT_EQ(rowText(console.screen(), 11, 1, 10), "2147483648");
    EXPECT_EQ(rowText(console.screen(), 12, 1, 2), "-5");
    EXPECT_TRUE(terminal.scriptDone());
}

TEST_F(AnswerReaders, ARangedNumberRefusesWhatTheFieldCannotHold) {
    terminal.line("70000").line("-32769").line("32767");
    EXPECT_EQ(console.readNumber(-32768, 32767), 32767);
    console.skipLine();
    EXPECT_EQ(terminal.bells(), 2);
}

TEST_F(AnswerReaders, TextTakesAtMostItsCapacity) {
    const std::string typed(120, 'a');
    terminal.line(typed + "").line("corto");
    EXPECT_EQ(console.readText(100), std::string(100, 'a'));
    console.skipLine();
    EXPECT_EQ(console.readText(100), "corto");
    console.skipLine();
    EXPECT_TRUE(terminal.scriptDone());
}

TEST_F(AnswerReaders, EmptyTextLineGivesAnEmptyText) {
    terminal.key(Key::Enter).line("next");
    EXPECT_EQ(console.readText(200), "");
    console.skipLine();
    EXPECT_EQ(console.readText(200), "next");
}

TEST_F(AnswerReaders, TypedAccentsArriveAsCodePage437) {
    terminal.line("Año ñandú");
    EXPECT_EQ(console.readText(200), "A\xA4o \xA4\x61nd\xA3");
}

TEST_F(AnswerReaders, CharacterTakesTheFirstOfTheLine) {
    terminal.line("si");
    EXPECT_EQ(console.readChar(), 's');
    console.skipLine();
    EXPECT_TRUE(terminal.scriptDone());
}

TEST_F(AnswerReaders, CharacterOnAnEmptyLineIsCarriageReturnAndOneMoreLineIsDiscarded) {
    terminal.key(Key::Enter).line("discarded").line("kept");
    EXPECT_EQ(console.readChar(), 13);
    console.skipLine();
    EXPECT_EQ(console.readText(100), "kept");
}

// A key wait that took only the 0 of an extended key leaves its scan code waiting; a new line
// drops it instead of typing it as a letter (Down's 80 is a capital P). The menus' single-byte
// reads still get it.
TEST_F(AnswerReaders, ANewLineDropsTheScanCodeAKeyWaitLeft) {
    terminal.key(Key::Down).line("abc").key(Key::Up).line("7").key(Key::Right);
    EXPECT_EQ(console.waitKey(), 0);
    EXPECT_EQ(console.readText(100), "abc");
    console.skipLine();
    EXPECT_EQ(console.waitKey(), 0);
    EXPECT_EQ(console.readNumber(), 7);
    console.skipLine();
    EXPECT_EQ(console.waitKey(), 0);
    EXPECT_EQ(console.waitKey(), 77);
    EXPECT_EQ(terminal.bells(), 0);
    EXPECT_TRUE(terminal.scriptDone());
}

// A whole key is one key however it arrives: an ordinary key's byte, or an extended key's scan
// code marked as such.
TEST_F(AnswerReaders, AWholeKeyTakesBothBytesOfAnExtendedKey) {
    terminal.byte('S').key(Key::Delete).key(Key::Escape).byte('x');
    EXPECT_EQ(console.waitWholeKey(), ordinaryKey('S'));
    EXPECT_EQ(console.waitWholeKey(), extendedKey(83));
    EXPECT_EQ(console.waitWholeKey(), ordinaryKey(27));
    EXPECT_EQ(console.waitKey(), 'x');
    EXPECT_TRUE(terminal.scriptDone());
}

// A scan code a key read left pending is the rest of an extended key: a whole-key read takes it
// as that key, so Del's 83 is never a capital S, the yes of a yes/no question.
TEST_F(AnswerReaders, AWholeKeyReadTakesAPendingScanCodeAsTheExtendedKey) {
    terminal.key(Key::Delete).key(Key::Right);
    EXPECT_EQ(console.waitKey(), 0);
    EXPECT_EQ(console.waitWholeKey(), extendedKey(83));
    EXPECT_EQ(console.waitKey(), 0);
    EXPECT_TRUE(console.keyWaiting());
    EXPECT_EQ(console.waitWholeKey(), extendedKey(77));
    EXPECT_TRUE(terminal.scriptDone());
}

// A token of more than 32 characters is refused like any other non-number, instead of being cut
// after its 32nd character and read as something the screen does not show.
TEST_F(AnswerReaders, ATokenLongerThan32CharactersIsRefused) {
    const std::string longZeros = std::string(32, '0') + "7";  // 33 characters, reads as 0 cut
    const std::string longest = std::string(31, '0') + "7";    // 32 characters
    terminal.line(longZeros).line("-" + std::string(32, '0')).line(longest);
    EXPECT_EQ(console.readNumber(), 7);
    console.skipLine();
    EXPECT_EQ(terminal.bells(), 2);
    EXPECT_TRUE(terminal.scriptDone());
}

TEST_F(AnswerReaders, AShortNumberRefusesWhatSixteenBitsCannotHold) {
    terminal.line("65537").line("-32769").line("32768").line("-32768").line("32767");
    EXPECT_EQ(console.readShortNumber(), -32768);
    console.skipLine();
    EXPECT_EQ(console.readShortNumber(), 32767);
    console.skipLine();
    EXPECT_EQ(terminal.bells(), 3);
}

TEST_F(AnswerReaders, ReadingPastTheScriptEndsTheRun) {
    terminal.line("1");
    EXPECT_EQ(console.readNumber(), 1);
    console.skipLine();
    EXPECT_THROW(console.readNumber(), ScriptEnded);
}

}  // namespace
}  // namespace merlanto
