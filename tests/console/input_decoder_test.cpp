// The input decoder from literal bytes as terminals deliver them: whole and split sequences, late
// pieces before and after their deadline, Alt with a letter, UTF-8 and Latin-1 letters, mouse
// reports in both forms, the terminal's answers, and garbage.
#include "console/input_decoder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "console/pc_keys.h"
#include "support/pasted_lines.h"

namespace merlanto {

// Readable failures: gtest finds these beside the types.
inline void PrintTo(const PcKey& key, std::ostream* out) {
    // Extended keys print as "0+" with their scan code and ordinary ones by byte, so Enter shows
    // as "key 13". The int{} matters because a one-byte integer streamed as it is would come out
    // as a character, perhaps an unprintable one.
    if (key.extended()) {
        *out << "0+" << int{key.scanCode};
    } else {
        *out << "key " << int{key.byte};
    }
}
inline void PrintTo(const Paste& paste, std::ostream* out) {
    *out << "paste of " << paste.text.size() << " bytes: ";
    // At most 40 bytes are shown, so a failing paste of ten kilobytes does not flood the log. The
    // full size printed just before tells apart two pastes that differ only further on.
    for (const char c : paste.text.substr(0, 40)) {
        // Where char is signed, a byte such as 0xA4 is negative: it would fall into the wrong
        // range and print as ffffffa4 instead of a4.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 32 && byte < 127) {
            *out << c;
        } else {
            *out << "\\x" << std::hex << int{byte} << std::dec;
        }
    }
}
inline void PrintTo(const MouseButtonReport& report, std::ostream* out) {
    *out << "mouse " << report.button << " at " << report.column << "," << report.row
         << (report.release ? " release" : "");
}
inline void PrintTo(const BreakKey&, std::ostream* out) {
    *out << "break";
}
inline void PrintTo(const ModeReport& report, std::ostream* out) {
    *out << "mode " << report.mode << "=" << report.state;
}
inline void PrintTo(const Resize& size, std::ostream* out) {
    *out << "resize " << size.rows << "x" << size.columns;
}

namespace {

using std::chrono::milliseconds;

// The moments of this file are counted from this fixed point and not read from a clock, so a case
// that waits three seconds takes no real time and a limit can be tested to the millisecond.
const InputTime kStart{};

InputTime at(int ms) {
    return kStart + milliseconds(ms);
}

// Bytes read at a moment. `watched`: the program was waiting and saw the terminal silent until
// then (it settles first); otherwise it was busy elsewhere and reads them late.
struct Arrival {
    // Counted from kStart, not from the arrival before; a table lists its arrivals in rising
    // order.
    int ms;
    // May hold a NUL, but then the table must give the length too, since building a string from a
    // bare literal stops at the first NUL.
    std::string bytes;
    bool watched = true;
};

// One row of the tables below, run by the Decoding test.
struct Case {
    // Becomes the last part of the gtest test name, so it has to be unique within its table and
    // made of letters, digits and underscores.
    const char* name;
    std::vector<Arrival> arrivals;
    // Has to lie far enough past the last arrival for the wait under test to run out. A lone Esc
    // read at 0 needs 25; a begun sequence needs 100.
    int quietUntilMs;  // the terminal then stays silent until this moment
    // The complete list in order: an extra event fails the case just as a missing one does.
    std::vector<InputEvent> expected;
};

// Plays the part of the program's input loop: time passes, bytes are read, events are taken.
// Settling before feeding decides the cases at a limit. With Esc at 0 and "n" at 25, settle(25)
// ends the Esc first and "n" is a letter; at 24 the wait still runs, so "n" joins the Esc as
// Alt+N.
std::vector<InputEvent> decode(InputDecoder& decoder, const std::vector<Arrival>& arrivals,
                               int quietUntilMs) {
    std::vector<InputEvent> events;
    // Empties the queue, since one read can complete several events or none.
    const auto take = [&] {
        while (auto event = decoder.next())
            events.push_back(*event);
    };
    for (const Arrival& arrival : arrivals) {
        // Without settling, the decoder is not told that the silence ran out, so a held beginning
        // can still be joined by late bytes: an Esc at 0 and an unwatched "n" at 300 make Alt+N.
        if (arrival.watched) decoder.settle(at(arrival.ms));
        decoder.feed(arrival.bytes, at(arrival.ms));
        take();
    }
    // Nothing more arrives, so this last silence is what releases a lone Esc or an unfinished
    // paste and drops a sequence that never ended.
    decoder.settle(at(quietUntilMs));
    take();
    return events;
}

PcKey key(char c) {
    return ordinaryKey(static_cast<std::uint8_t>(c));
}
// For keys best written as numbers: control codes, and letters in the code page 437 the decoder
// delivers, such as 0xA4 for ñ.
PcKey byte(int b) {
    return ordinaryKey(static_cast<std::uint8_t>(b));
}
PcKey ext(int scanCode) {
    return extendedKey(static_cast<std::uint8_t>(scanCode));
}
// Column and row count from 0, while the terminal's reports count from 1: the bytes "0;40;10" are
// expected as mouse(0, 39, 9).
MouseButtonReport mouse(int button, int column, int row, bool release = false) {
    return MouseButtonReport{button, column, row, release};
}

// Builds the older report form: ESC [ M and three raw bytes. The button is sent plus 32; a
// position is sent plus 33, which is 32 and one more because these count from 0. So x10(0, 70, 1)
// ends in the bytes 32, 103 and 34. Column 150 becomes 183, beyond ASCII. A position above 222
// would not fit in a byte.
std::string x10(int button, int column, int row) {
    return std::string("\033[M") + static_cast<char>(32 + button) + static_cast<char>(33 + column) +
           static_cast<char>(33 + row);
}

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

// Holds nothing: it exists so that the tables can share one test body, each under its own prefix.
class Decoding : public ::testing::TestWithParam<Case> {};

TEST_P(Decoding, GivesTheEventsOfTheBytes) {
    const Case& c = GetParam();
    // A new decoder for each case, so nothing held by one can leak into the next.
    InputDecoder decoder;
    EXPECT_EQ(decode(decoder, c.arrivals, c.quietUntilMs), c.expected);
    // The right events are not enough: a byte left behind would join the next key typed. After the
    // quiet time nothing may remain, whether it was delivered or dropped.
    EXPECT_EQ(decoder.heldBytes(), 0u) << "something is still held";
}

// CR and LF each count as an Enter, so "\r\n" gives two. ESC O is both Alt+O and the beginning of
// keys such as ESC O P, so it can be told apart only by waiting. An octal escape ends after three
// digits, which is why "\0331" is Esc followed by the digit 1.
const Case kKeys[] = {
    {"PlainLetters", {{0, "aZ&1"}}, 200, {key('a'), key('Z'), key('&'), key('1')}},
    {"EnterBothWays", {{0, "\r\n"}}, 200, {byte(13), byte(13)}},
    {"BackspaceBothWays", {{0, "\x7f\b"}}, 200, {byte(8), byte(8)}},
    {"CtrlCIsTheBreakKey", {{0, "a\x03"}}, 200, {key('a'), BreakKey{}}},
    {"ControlKeysStay",
     {{0, "\x01\x04\x06\x13\x1a\t"}},
     200,
     {byte(1), byte(4), byte(6), byte(19), byte(26), byte(9)}},
    // A typed NUL would read as the first half of an extended key.
    {"NulIsDropped", {{0, std::string("a\0b", 3)}}, 200, {key('a'), key('b')}},
    {"CursorKeysBothModes",
     {{0, "\033[A\033OB\033[C\033OD"}},
     200,
     {ext(scan::up), ext(scan::down), ext(scan::right), ext(scan::left)}},
    {"ModifiedCursorKeyIsTheKey",
     {{0, "\033[1;5A\033[3;2~"}},
     200,
     {ext(scan::up), ext(scan::del)}},
    {"EditingKeys",
     {{0, "\033[2~\033[3~\033[5~\033[6~\033[1~\033[4~\033OH\033OF\033[Z"}},
     200,
     {ext(scan::insert), ext(scan::del), ext(scan::pageUp), ext(scan::pageDown), ext(scan::home),
      ext(scan::end), ext(scan::home), ext(scan::end), ext(scan::shiftTab)}},
    {"FunctionKeys",
     {{0, "\033OP\033OS\033[15~\033[21~\033[23~\033[24~"}},
     200,
     {ext(scan::function(1)), ext(scan::function(4)), ext(scan::function(5)),
      ext(scan::function(10)), ext(scan::f11), ext(scan::f12)}},
    {"LinuxConsoleFunctionKeys",
     {{0, "\033[[A\033[[E"}},
     200,
     {ext(scan::function(1)), ext(scan::function(5))}},
    {"KeypadEnter", {{0, "\033OM"}}, 200, {byte(13)}},
    {"AltWithLettersAndDigits",
     {{0, "\033n\033N\033e\0331\0330"}},
     200,
     {ext(scan::altOf('n')), ext(scan::altOf('n')), ext(scan::altE), ext(120), ext(129)}},
    {"AltWithCapitalOAloneIsAltO", {{0, "\033O"}}, 200, {ext(scan::altOf('o'))}},
    {"EscBeforeEscIsEsc", {{0, "\033\033"}}, 200, {byte(27), byte(27)}},
    {"EscBeforeAnotherKey", {{0, "\033\r\033\x7f"}}, 200, {byte(27), byte(13), byte(27), byte(8)}},
};
// The last argument names each test after its case instead of its index, so a failure reads
// Keys/Decoding.GivesTheEventsOfTheBytes/PlainLetters and can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(Keys, Decoding, ::testing::ValuesIn(kKeys),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// Two waits are pinned here, both counted from the last byte read: 25 ms after a lone Esc and 100
// ms inside a begun sequence. A byte at exactly the limit is too late. In
// EachByteGetsItsOwnDeadline the gaps are 20, 90 and 90 ms: the whole takes 200 ms, yet no single
// gap reaches its limit, so it is still Home.
const Case kTiming[] = {
    {"LoneEscAfterItsWait", {{0, "\033"}}, 25, {byte(27)}},
    {"LetterJustBeforeTheEscWaitEndsIsAlt", {{0, "\033"}, {24, "n"}}, 200, {ext(scan::altOf('n'))}},
    {"LetterWhenTheEscWaitEndedIsALetter", {{0, "\033"}, {25, "n"}}, 200, {byte(27), key('n')}},
    // The program was busy elsewhere and saw no silence: what came is read as one.
    {"LetterReadLateAfterEscIsAlt", {{0, "\033"}, {300, "n", false}}, 400, {ext(scan::altOf('n'))}},
    {"CursorKeySplitAfterItsIntroducer", {{0, "\033["}, {30, "A"}}, 200, {ext(scan::up)}},
    {"SequenceCompletedJustBeforeItsDeadline",
     {{0, "\033[1"}, {99, "5~"}},
     300,
     {ext(scan::function(5))}},
    // Past the deadline the begun sequence is dropped; what comes later is read afresh.
    {"SequenceCompletedJustAfterItsDeadline", {{0, "\033["}, {100, "A"}}, 300, {key('A')}},
    {"EachByteGetsItsOwnDeadline",
     {{0, "\033"}, {20, "["}, {110, "1"}, {200, "~"}},
     400,
     {ext(scan::home)}},
    {"CursorKeyOneByteAtATime", {{0, "\033"}, {5, "O"}, {10, "B"}}, 200, {ext(scan::down)}},
    {"SplitSequenceReadLateStaysWhole",
     {{0, "\033[<0;40;1"}, {500, "0M", false}},
     600,
     {mouse(0, 39, 9)}},
};
INSTANTIATE_TEST_SUITE_P(Timing, Decoding, ::testing::ValuesIn(kTiming),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// The SGR form has decimal numbers and ends in M, or in m for a release; the X10 form has raw
// bytes and shows a release as button 3. In X10OffTheScreenIsDropped the column byte is a space,
// 32 - 33 = -1, so the report goes but its three bytes are still used up and only "x" is a key. In
// X10CutByAKey the Esc is 27, below the 32 that a report byte starts from, so it begins a new
// sequence.
const Case kMouse[] = {
    {"SgrPressAndRelease",
     {{0, "\033[<0;40;10M\033[<0;40;10m"}},
     200,
     {mouse(0, 39, 9), mouse(0, 39, 9, true)}},
    {"SgrMotionAndWheel",
     {{0, "\033[<32;2;3M\033[<64;1;1M"}},
     200,
     {mouse(32, 1, 2), mouse(64, 0, 0)}},
    {"SgrSplitAsOverSsh", {{0, "\033[<0;40;1"}, {5, "0M"}}, 200, {mouse(0, 39, 9)}},
    {"SgrOneByteEveryTenMilliseconds",
     {{0, "\033"},
      {10, "["},
      {20, "<"},
      {30, "0"},
      {40, ";"},
      {50, "7"},
      {60, ";"},
      {70, "2"},
      {80, "M"}},
     200,
     {mouse(0, 6, 1)}},
    {"SgrBetweenKeys", {{0, "a\033[<0;1;1Mb"}}, 200, {key('a'), mouse(0, 0, 0), key('b')}},
    {"X10PressAndRelease",
     {{0, x10(0, 70, 1) + x10(3, 70, 1)}},
     200,
     {mouse(0, 70, 1), mouse(3, 70, 1)}},
    {"X10Split",
     {{0, x10(0, 4, 1).substr(0, 4)}, {5, x10(0, 4, 1).substr(4)}},
     200,
     {mouse(0, 4, 1)}},
    {"X10FarColumnsAreBytesNotLetters", {{0, x10(0, 150, 3)}}, 200, {mouse(0, 150, 3)}},
    // A report cut short by the next sequence: the cut one is dropped, the next one read.
    {"X10CutByAKey", {{0, "\033[M \033[A"}}, 200, {ext(scan::up)}},
    {"SgrCutByAReport", {{0, "\033[<0;12\033[<0;1;1M"}}, 200, {mouse(0, 0, 0)}},
    {"X10OffTheScreenIsDropped", {{0, "\033[M  !x"}}, 200, {key('x')}},
    {"SgrWithoutAllNumbersIsDropped", {{0, "\033[<0;5M\033[<0;0;3Mz"}}, 200, {key('z')}},
};
INSTANTIATE_TEST_SUITE_P(Mouse, Decoding, ::testing::ValuesIn(kMouse),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// A sequence that means nothing must vanish up to its final letter, or its rest would appear as
// typed text. A control byte or an Esc inside one ends it early and is then read for itself:
// "\033[12\r" gives Enter. The 60 digits of TooLongIsDroppedToItsEnd go together with the closing
// "A", leaving "x".
const Case kAnswersAndGarbage[] = {
    {"MetaSendsEscapeAnswer", {{0, "\033[?1036;2$y"}}, 200, {ModeReport{1036, 2}}},
    {"AnswerSplit", {{0, "\033[?1036;"}, {40, "1$y"}}, 200, {ModeReport{1036, 1}}},
    {"UnknownSequencesAreDroppedWhole", {{0, "\033[99x\033[I\033[O\033[2$zq"}}, 200, {key('q')}},
    {"BrokenByAControlByte", {{0, "\033[12\rx"}}, 200, {byte(13), key('x')}},
    {"BrokenByAnotherSequence", {{0, "\033[12\033[B"}}, 200, {ext(scan::down)}},
    {"TooLongIsDroppedToItsEnd", {{0, "\033[" + std::string(60, '1') + "Ax"}}, 200, {key('x')}},
    {"LinuxFunctionKeyWithAWrongLetter", {{0, "\033[[Zy"}}, 200, {key('y')}},
    {"BeganAndNeverEnded", {{0, "\033[<0;1"}}, 100, {}},
};
INSTANTIATE_TEST_SUITE_P(AnswersAndGarbage, Decoding, ::testing::ValuesIn(kAnswersAndGarbage),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// Expected letters are code page 437 bytes. 0xE9 could begin a three-byte UTF-8 letter, so alone
// it is held until its wait ends and then read as Latin-1 é, 0x82. In the overlong form 0xE0 is à,
// 0x85, and the two 0x80 are control codes that give no key. 0x9B is a control code too and begins
// no sequence here, so the "q" after it stays a key.
const Case kLetters[] = {
    {"Utf8Letters",
     {{0, "Ñoño año é°¿"}},
     200,
     {byte(0xA5), key('o'), byte(0xA4), key('o'), key(' '), key('a'), byte(0xA4), key('o'),
      key(' '), byte(0x82), byte(0xF8), byte(0xA8)}},
    {"Utf8SplitAcrossReads", {{0, "\xC3"}, {50, "\xB1"}}, 200, {byte(0xA4)}},
    {"Utf8WithoutACodePage437Letter", {{0, "€😀x"}}, 200, {key('x')}},
    // A Latin-1 terminal sends "Ñoño año é" as one byte a letter.
    {"Latin1Letters",
     {{0, "\xD1o\xF1o a\xF1o \xE9"}},
     200,
     {byte(0xA5), key('o'), byte(0xA4), key('o'), key(' '), key('a'), byte(0xA4), key('o'),
      key(' '), byte(0x82)}},
    {"Latin1LetterBeforeEnter",
     {{0, "Ja\xE9n\r"}},
     200,
     {key('J'), key('a'), byte(0x82), key('n'), byte(13)}},
    {"Latin1LetterAloneAfterItsWait", {{0, "\xE9"}}, 100, {byte(0x82)}},
    {"Latin1ContinuationByteAlone", {{0, "\xB1"}}, 200, {byte(0xF1)}},
    // Overlong and invalid forms are no UTF-8: each byte is a Latin-1 letter (if any).
    {"OverlongFormIsLatin1", {{0, "\xE0\x80\x80"}}, 200, {byte(0x85)}},
    {"C1ControlsAreDropped", {{0, "\x85\x9Bq"}}, 200, {key('q')}},
    {"EscBeforeAUtf8Letter", {{0, "\033ñ"}}, 200, {byte(27), byte(0xA4)}},
};
INSTANTIATE_TEST_SUITE_P(Letters, Decoding, ::testing::ValuesIn(kLetters),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// Takes the text as the event should hold it, already converted: ñ is written \xA4 whichever way
// it was sent.
Paste pasted(std::string text) {
    return Paste{std::move(text)};
}

// A bracketed paste is one event, whatever its bytes: sequences, Esc, Ctrl+C and line ends in it
// are text. Its letters are converted as typed ones are.
const Case kPastes[] = {
    {"PasteIsOneEvent", {{0, "\033[200~ab\r\ncd\033[201~x"}}, 200, {pasted("ab\r\ncd"), key('x')}},
    {"EmptyPaste", {{0, "\033[200~\033[201~"}}, 200, {pasted("")}},
    {"SequencesAndControlsInsideAreText",
     {{0, "\033[200~\033[A1\x03\033e\t\033[201~"}},
     200,
     {pasted("\033[A1\x03\033e\t")}},
    {"Utf8AndLatin1LettersConverted",
     {{0, "\033[200~Año €\xF1\033[201~"}},
     200,
     {pasted("A\xA4o \xA4")}},
    {"NulAndDeleteLeftOut",
     {{0, std::string("\033[200~a\0b\x7f\033[201~", 16)}},
     200,
     {pasted("ab")}},
    {"AFalseEndMarkerIsText",
     {{0, "\033[200~a\033[202~b\033\033[201~"}},
     200,
     {pasted("a\033[202~b\033")}},
    {"StartMarkerSplit", {{0, "\033[2"}, {5, "00~ab\033[201~"}}, 200, {pasted("ab")}},
    {"EndMarkerSplit", {{0, "\033[200~ab\033[20"}, {5, "1~c"}}, 200, {pasted("ab"), key('c')}},
    // A paste has a second from its start marker: an end marker after it is a sequence alone.
    {"SlowPasteEndsAtItsSecond",
     {{0, "\033[200~ab"}, {900, "cd"}, {1800, "\033[201~"}},
     3000,
     {pasted("abcd")}},
    // A terminal that never sent the end: what came is the paste, and keys go on after it.
    {"EndThatNeverCame", {{0, "\033[200~ab"}, {1000, "c"}}, 1200, {pasted("ab"), key('c')}},
    // However the typing goes on, what is typed from the second on is typed, Enter included.
    {"TypingGoesOnPastTheSecond",
     {{0, "\033[200~ab"}, {400, "c"}, {800, "d"}, {1000, "e"}, {1120, "f"}, {1240, "\r"}},
     1300,
     {pasted("abcd"), key('e'), key('f'), byte(13)}},
    // A paste still coming over a slow line goes on past its second, up to its first pause.
    {"APasteStillComingGoesOnPastItsSecond",
     {{0, "\033[200~ab"}, {600, "c"}, {990, "d"}, {1080, "e"}, {1170, "f"}, {1300, "\r"}},
     1400,
     {pasted("abcdef"), byte(13)}},
    // Bytes read late by a program busy elsewhere may have come in time: they are the paste's.
    {"ReadLateIsStillThePaste", {{0, "\033[200~ab"}, {1500, "c", false}}, 1700, {pasted("abc")}},
    {"EndMarkerAloneIsDropped", {{0, "\033[201~x"}}, 200, {key('x')}},
    {"KeysAndReportsAroundAPaste",
     {{0, "\033[A\033[200~z\033[201~\033[<0;1;1M"}},
     200,
     {ext(scan::up), pasted("z"), mouse(0, 0, 0)}},
};
INSTANTIATE_TEST_SUITE_P(Pastes, Decoding, ::testing::ValuesIn(kPastes),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// The events of `bytes` cut into pieces of `piece` bytes, each read a millisecond after the last.
std::vector<InputEvent> decodeInPieces(std::string_view bytes, std::size_t piece) {
    std::vector<Arrival> arrivals;
    // The number of pieces so far serves as the arrival time: 0, 1, 2 and so on. The last piece
    // may be shorter, as substr stops at the end. A piece of 0 would never advance.
    for (std::size_t from = 0; from < bytes.size(); from += piece) {
        arrivals.push_back(
            {static_cast<int>(arrivals.size()), std::string(bytes.substr(from, piece))});
    }
    InputDecoder decoder;
    // Two seconds more than the last arrival, longer than the one second a paste has and than the
    // waits for Esc and sequences.
    return decode(decoder, arrivals, static_cast<int>(arrivals.size()) + 2000);
}

TEST(InputDecoder, APasteIsTheSameEventHoweverItsBytesAreSplit) {
    // 21 bytes holding both markers, a two-byte letter, a line end and a cursor sequence, so the
    // cuts at 1 to 20 fall inside each of them as well as between them.
    const std::string bytes = "\033[200~añ\r\n\033[B\033[201~z";
    const std::vector<InputEvent> whole = {pasted("a\xA4\r\n\033[B"), key('z')};
    for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        InputDecoder decoder;
        // The 3 ms gap is shorter than the 25 ms Esc wait. Otherwise a cut right after an Esc
        // would turn it into a key.
        EXPECT_EQ(decode(decoder, {{0, bytes.substr(0, cut)}, {3, bytes.substr(cut)}}, 2000),
                  whole);
    }
    EXPECT_EQ(decodeInPieces(bytes, 1), whole);
}

TEST(InputDecoder, TenKilobytesOfPastedLinesAreOnePasteOfTheirFirstBytes) {
    const std::string lines = test::pastedLines();
    // Checked first, because with shorter lines the test would pass without trying a long paste.
    ASSERT_GT(lines.size(), 10'000u);
    const std::string bytes = std::string(kPasteStart) + lines + std::string(kPasteEnd) + "q";
    // The limit applies to the bytes as sent, so the text is cut first and converted after. The
    // "q" shows that the bytes over the limit are swallowed up to the end marker and not delivered
    // as keys.
    const std::vector<InputEvent> expected = {pasted(pastedText(lines.substr(0, kLongestPaste))),
                                              key('q')};
    // With 7 bytes per millisecond the paste takes over 1,400 ms, longer than its second; it stays
    // one event because the bytes never pause.
    for (const std::size_t piece : {std::size_t{4096}, std::size_t{1000}, std::size_t{7}}) {
        SCOPED_TRACE(piece);
        EXPECT_EQ(decodeInPieces(bytes, piece), expected);
    }
}

TEST(InputDecoder, ADeadlineIsNamedWhileASequenceIsHeld) {
    InputDecoder decoder;
    // Nothing is held, so there is no moment to wake up for.
    EXPECT_FALSE(decoder.deadline());
    decoder.feed("\033", at(10));
    EXPECT_EQ(decoder.deadline(), at(10) + kEscapeWait);
    // One millisecond short of the Esc's limit, 10 + 25 = 35.
    decoder.settle(at(34));
    EXPECT_FALSE(decoder.next()) << "Esc came before its wait ended";
    decoder.feed("[", at(30));
    // The "[" turns a possible Esc key into a begun sequence, which has the longer wait, counted
    // from this read.
    EXPECT_EQ(decoder.deadline(), at(30) + kSequenceWait);
    decoder.feed("<0;5", at(50));
    EXPECT_EQ(decoder.deadline(), at(50) + kSequenceWait);
    decoder.feed(";5M", at(60));
    // The report is complete, so the deadline is gone even though its event has not been taken
    // yet.
    EXPECT_FALSE(decoder.deadline());
    EXPECT_EQ(decoder.next(), InputEvent{mouse(0, 4, 4)});
}

TEST(InputDecoder, KeysOfTheTerminalDescriptionComeFirst) {
    // The Linux console's keypad centre and Shift+Tab, which the common rules do not know.
    InputDecoder described({{"\033[G", ext(scan::keypadCentre)}, {"\033\t", ext(scan::shiftTab)}});
    EXPECT_EQ(decode(described, {{0, "\033[G\033\t"}}, 200),
              (std::vector<InputEvent>{ext(scan::keypadCentre), ext(scan::shiftTab)}));
    // The same bytes without a description: ESC [ G is an unknown sequence and dropped whole,
    // while Esc before Tab is two keys.
    InputDecoder plain;
    EXPECT_EQ(decode(plain, {{0, "\033[G\033\t"}}, 200),
              (std::vector<InputEvent>{byte(27), byte(9)}));
}

TEST(InputDecoder, ResizesKeepTheirPlaceAmongKeys) {
    InputDecoder decoder;
    decoder.feed("a", at(0));
    // Goes into the same queue as the keys. The events are taken only after the second feed, so
    // the order seen is the order kept by the queue.
    decoder.noteResize(20, 60);
    decoder.feed("b", at(1));
    std::vector<InputEvent> events;
    while (auto event = decoder.next())
        events.push_back(*event);
    EXPECT_EQ(events, (std::vector<InputEvent>{key('a'), Resize{20, 60}, key('b')}));
}

TEST(InputDecoder, AHeldSequenceIsForgottenWhenAskedTo) {
    InputDecoder decoder;
    decoder.feed("\033[<0;1", at(0));
    // Had the beginning been kept, the next bytes would complete it to "\033[<0;1;1M", a press at
    // 0,0 followed by "x". Forgotten, its rest is read as plain keys, and the deadline goes with
    // it.
    decoder.forgetHeld();
    EXPECT_FALSE(decoder.deadline());
    decoder.feed(";1Mx", at(1));
    std::vector<InputEvent> events;
    while (auto event = decoder.next())
        events.push_back(*event);
    EXPECT_EQ(events, (std::vector<InputEvent>{key(';'), key('1'), key('M'), key('x')}));
}

// A row for the Pointer test: reports applied in order to a new pointer, and the whole state
// wanted after the last.
struct PointerCase {
    const char* name;
    std::vector<MouseButtonReport> reports;
    MouseReport expected;
};

void PrintTo(const PointerCase& c, std::ostream* out) {
    *out << c.name;
}

class Pointer : public ::testing::TestWithParam<PointerCase> {};

// Button numbers in the rows: 0 is left, 2 right, 3 the X10 release that names no button, 32
// motion with the left held, and 64 the wheel.
TEST_P(Pointer, FollowsTheReports) {
    MouseReport pointer;
    for (const MouseButtonReport& report : GetParam().reports)
        applyMouseReport(pointer, report);
    // Compared field by field, so a failure tells which part of the state is wrong.
    const MouseReport& expected = GetParam().expected;
    EXPECT_EQ(pointer.column, expected.column);
    EXPECT_EQ(pointer.row, expected.row);
    EXPECT_EQ(pointer.leftDown, expected.leftDown);
    // The serial goes up with presses, motion and releases, but a wheel report leaves it as it
    // was, along with the position.
    EXPECT_EQ(pointer.serial, expected.serial);
    EXPECT_EQ(pointer.presses, expected.presses);
    // The place of the left press stays while the pointer moves: pressed at 4,1 and dragged to
    // 9,3, the pointer is at 9,3 and the press still at 4,1. A right press does not set it.
    EXPECT_EQ(pointer.pressColumn, expected.pressColumn);
    EXPECT_EQ(pointer.pressRow, expected.pressRow);
}

// The two release forms must end alike. SGR names the button, so a right release leaves the left
// one held; X10 button 3 names none and lifts the left.
INSTANTIATE_TEST_SUITE_P(
    Reports, Pointer,
    ::testing::Values(
        // column, row, leftDown, serial, presses, pressColumn, pressRow
        PointerCase{"LeftPress", {mouse(0, 4, 1)}, {4, 1, true, 1, 1, 4, 1}},
        PointerCase{"HeldAndMoved", {mouse(0, 4, 1), mouse(32, 9, 3)}, {9, 3, true, 2, 1, 4, 1}},
        PointerCase{
            "SgrRelease", {mouse(0, 4, 1), mouse(0, 6, 1, true)}, {6, 1, false, 2, 1, 4, 1}},
        PointerCase{"X10Release", {mouse(0, 4, 1), mouse(3, 5, 1)}, {5, 1, false, 2, 1, 4, 1}},
        PointerCase{
            "WheelChangesNothing", {mouse(0, 4, 1), mouse(64, 20, 20)}, {4, 1, true, 1, 1, 4, 1}},
        PointerCase{"RightButtonIsNoLeftPress", {mouse(2, 7, 7)}, {7, 7, false, 1, 0, 0, 0}},
        PointerCase{"RightReleaseLeavesTheLeftHeld",
                    {mouse(0, 1, 1), mouse(2, 1, 1, true)},
                    {1, 1, true, 2, 1, 1, 1}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
}  // namespace merlanto
