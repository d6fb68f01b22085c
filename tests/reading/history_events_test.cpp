/*
 * Checks how a shop's history log, one JSON object to a line, is turned into events, from single
 * time texts up to whole files. The parameterised tests call historyMoment and scanHistoryLine
 * directly on texts held in memory. The HistoryEvents tests collect lines in a ShopHistory, write
 * them to disk and read them back through the fixture's events(), which gathers events and
 * complaints in two separate lists. So write() has to come before events(), and problems says
 * nothing until events() has run.
 */
#include "reading/history_events.h"
#include "reading/history_line_scan.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "shop_history.h"
#include "store/file_steps.h"
#include "store/history_log.h"
#include "support/record_builders.h"
#include "support/test_folder.h"

// A namespace of the file's own keeps its using-directive away from the other files that the
// test program compiles in one unit with it.
namespace merlanto::history_events_test {
namespace {

using namespace std::chrono;

// One text and the UTC second it must give; an empty moment means that the text must be refused.
struct Moment {
    std::string text;
    std::optional<sys_seconds> moment;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Moment. Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const Moment& moment, std::ostream* out) {
    *out << '"' << moment.text << '"';
}

class HistoryMoment : public testing::TestWithParam<Moment> {};

TEST_P(HistoryMoment, ReadsTheCountersTimesAndNothingElse) {
    EXPECT_EQ(historyMoment(GetParam().text), GetParam().moment) << GetParam().text;
}

// Midnight UTC, from which the expected moments are counted.
constexpr sys_days march2 = sys_days{year{2026} / 3 / 2};

// The offset is subtracted to reach UTC: 10:15 at +01:00 is 09:15, 10:15 at -05:30 is 15:45, and
// 00:30 at +02:00 is 22:30 of the day before, hence march2 minus an hour and a half. February 29
// is accepted in 2024, a leap year, and refused in 2026. The refused texts each break one thing,
// such as the month, the hour 24, the T, the colon in the offset or the missing offset.
INSTANTIATE_TEST_SUITE_P(
    Texts, HistoryMoment,
    testing::Values(Moment{"2026-03-02T10:15:00+01:00", march2 + hours{9} + minutes{15}},
                    Moment{"2026-03-02T10:15:00-05:30", march2 + hours{15} + minutes{45}},
                    Moment{"2026-03-02T10:15:07Z", march2 + hours{10} + minutes{15} + seconds{7}},
                    Moment{"2026-03-02T00:30:00+02:00", march2 - hours{1} - minutes{30}},
                    Moment{"2024-02-29T12:00:00+00:00", sys_days{year{2024} / 2 / 29} + hours{12}},
                    Moment{"2026-02-29T12:00:00+00:00", std::nullopt},
                    Moment{"2026-13-02T10:15:00+01:00", std::nullopt},
                    Moment{"2026-03-02T24:00:00+01:00", std::nullopt},
                    Moment{"2026-03-02 10:15:00+01:00", std::nullopt},
                    Moment{"2026-03-02T10:15:00+0100", std::nullopt},
                    Moment{"2026-03-02T10:15:00", std::nullopt},
                    Moment{"2026-03-0xT10:15:00+01:00", std::nullopt}, Moment{"", std::nullopt}));

class HistoryEvents : public testing::Test {
  protected:
    // Events are returned in the order in which they are reported. Complaints are appended to
    // problems, which is not cleared here, so a second call in one test would add to those of the
    // first.
    std::vector<HistoryEvent> events() {
        std::vector<HistoryEvent> read;
        readHistoryEvents([&](const HistoryEvent& event) { read.push_back(event); },
                          [&](std::int64_t line, const std::string& why) {
                              problems.push_back(std::to_string(line) + ": " + why);
                          });
        return read;
    }

    std::vector<std::string> problems;
    test::TestFolder folder;
};

// Nothing is written first: the absence of a history is an ordinary empty result and not a
// complaint.
TEST_F(HistoryEvents, AMissingHistoryHasNone) {
    EXPECT_TRUE(events().empty());
    EXPECT_TRUE(problems.empty());
}

TEST_F(HistoryEvents, TakesWhatCountsFromEachEntryAndToldTheBadLines) {
    const MovieRecord titanic = test::movie({.code = 7, .price = 300, .title = "Titanic"});
    const GameRecord tetris = test::game({.name = "Tetris", .code = 3, .price = 25});
    test::ShopHistory history;
    history.added("2026-03-01T09:00:00+01:00", "new_movie", MOVIES_FILE, 0, titanic);
    history.rewrite("2026-03-02T10:15:00+01:00", "rental", MOVIES_FILE, 0, titanic,
                    test::rentedTo(titanic, 15));
    history.line("not json at all");
    history.rewrite("2026-03-02T11:00:00+01:00", "change", MOVIES_FILE, 0, titanic, titanic);
    history.line("[1,2,3]");
    history.rewrite("2026-03-03T10:00:00+01:00", "rental", GAMES_FILE, 4, tetris,
                    test::rented(tetris));
    history.line("");
    history.imported("2026-03-04T08:00:00+01:00", MEMBERS_FILE, 10, 250);
    history.line(
        R"({"time":"2026-03-05T10:00:00+01:00","action":"delete_members","file":"socios.mto"})");
    history.rewrite("yesterday", "return", MOVIES_FILE, 0, test::rentedTo(titanic, 15), titanic);
    history.write();

    const std::vector<HistoryEvent> read = events();
    // An assertion that ends the test, because the indexes below would run past the end of a
    // shorter vector.
    ASSERT_EQ(read.size(), 5u);

    EXPECT_EQ(read[0].action, HistoryAction::newMovie);
    EXPECT_EQ(read[0].day, "2026-03-01");

    EXPECT_EQ(read[1].action, HistoryAction::rental);
    EXPECT_EQ(read[1].line, 2);
    EXPECT_EQ(read[1].file, MOVIES_FILE);
    EXPECT_EQ(read[1].time, "2026-03-02T10:15:00+01:00");
    EXPECT_EQ(read[1].moment, march2 + hours{9} + minutes{15});
    EXPECT_EQ(read[1].record, 0);
    EXPECT_EQ(read[1].code, 7);
    EXPECT_EQ(read[1].price, 300);
    EXPECT_EQ(read[1].renterCode, 15);
    EXPECT_EQ(read[1].title, "Titanic");

    EXPECT_EQ(read[2].file, GAMES_FILE);
    EXPECT_EQ(read[2].record, 4);
    EXPECT_EQ(read[2].title, "Tetris");
    EXPECT_EQ(read[2].price, 25);
    // A rented game carries no renter's code, and that has to stay distinct from a code of zero.
    EXPECT_FALSE(read[2].renterCode.has_value());

    EXPECT_EQ(read[3].action, HistoryAction::import);
    EXPECT_EQ(read[3].file, MEMBERS_FILE);
    EXPECT_EQ(read[3].records, 250);

    // A time that is no time: the entry is read, with no moment and no day.
    EXPECT_EQ(read[4].action, HistoryAction::giveBack);
    EXPECT_EQ(read[4].time, "yesterday");
    EXPECT_FALSE(read[4].moment.has_value());
    EXPECT_EQ(read[4].day, "");

    EXPECT_EQ(problems, (std::vector<std::string>{"3: not a history entry (a JSON object)",
                                                  "5: not a history entry (a JSON object)"}));
}

TEST_F(HistoryEvents, ALineWithoutItsEndAtTheEndIsStillRead) {
    const MovieRecord titanic = test::movie();
    test::ShopHistory history;
    history.rewrite("2026-03-02T10:15:00+01:00", "rental", MOVIES_FILE, 3, titanic,
                    test::rentedTo(titanic, 15));
    history.write();
    // Cuts the last byte, the line's end, off the file, leaving the JSON object itself whole.
    std::filesystem::resize_file(HISTORY_FILE, std::filesystem::file_size(HISTORY_FILE) - 1);
    const std::vector<HistoryEvent> read = events();
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].record, 3);
}

TEST_F(HistoryEvents, AnOverlongLineIsToldAndTheNextOnesRead) {
    const MovieRecord titanic = test::movie();
    test::ShopHistory history;
    // Two mebibytes, twice the limit of 1048576 bytes. The rest of the long line must be skipped
    // up to its end: taken as a line of its own, it would bring a second problem and shift the
    // numbering.
    history.line(std::string(std::size_t{2} * 1024 * 1024, 'x'));
    history.rewrite("2026-03-02T10:15:00+01:00", "rental", MOVIES_FILE, 0, titanic,
                    test::rentedTo(titanic, 15));
    history.write();
    // This call also fills problems, so it must precede the next check.
    EXPECT_EQ(events().size(), 1u);
    EXPECT_EQ(problems, (std::vector<std::string>{"1: longer than 1048576 bytes"}));
}

}  // namespace
}  // namespace merlanto::history_events_test

namespace merlanto::history_events_test {
namespace {

// Lines as a hand may have written them: escapes in the texts kept and in those passed over,
// blanks, the members in another order, the record before the change with a brace in a text.
struct ScannedLine {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    std::string line;
    bool readable;
    std::int64_t code;
    std::string title;
};

void PrintTo(const ScannedLine& c, std::ostream* out) {
    *out << c.name;
}

class HistoryLineScan : public testing::TestWithParam<ScannedLine> {};

TEST_P(HistoryLineScan, ReadsTheFieldsUsedWhateverTheTextsHold) {
    ScannedEntry entry;
    EXPECT_EQ(scanHistoryLine(GetParam().line, entry), GetParam().readable);
    // The fields are not compared after a refused line, so the 0 and empty title in those rows are
    // mere fillers.
    if (!GetParam().readable) return;
    EXPECT_EQ(entry.code, GetParam().code);
    EXPECT_EQ(entry.title, GetParam().title);
    EXPECT_EQ(entry.action, "rental");
}

// Stops after a comma with the object still open: a row that appends to it must add a member and
// the closing brace to make a whole line.
const std::string start =
    R"({"time":"2026-03-02T10:15:00+01:00","action":"rental","file":"nuevas.mto","record":0,)";

// In the second row the earlier title decodes to a text that itself holds a closing brace and an
// "after" key, so counting braces or searching for the key without regard to quotes would go
// astray. The pair d83c dfac joins into U+1F3AC, which is the four UTF-8 bytes expected, while
// d83c alone has no character and makes the line unreadable. Two objects on one line are refused
// as well, although the first is complete.
INSTANTIATE_TEST_SUITE_P(
    Lines, HistoryLineScan,
    testing::Values(
        ScannedLine{"escapes_passed_over",
                    start + R"("before":{"code":7,"cast":"say \"hi\" \\","title":"x"},)"
                            R"("after":{"code":7,"cast":"a \\\" b","title":"T\u00edtulo \"1\""}})",
                    true, 7, "Título \"1\""},
        ScannedLine{
            "a_brace_in_a_text_before",
            start +
                R"("before":{"code":8,"title":"},\"after\":{x"},"after":{"code":8,"title":"Ocho"}})",
            true, 8, "Ocho"},
        ScannedLine{
            "blanks_and_another_order",
            R"( { "action" : "rental" , "after" : { "title" : "Nueve" , "code" : 9 } , "time" : "t" } )",
            true, 9, "Nueve"},
        ScannedLine{"a_surrogate_pair", start + R"("after":{"code":1,"title":"\ud83c\udfac"}})",
                    true, 1, "\xF0\x9F\x8E\xAC"},
        ScannedLine{"a_lone_surrogate", start + R"("after":{"code":1,"title":"\ud83c"}})", false, 0,
                    ""},
        ScannedLine{"cut_short", start + R"("after":{"code":1,"title":"Uno)", false, 0, ""},
        ScannedLine{"two_fused", start + R"("after":{"code":1}}{"time":"t"})", false, 0, ""},
        ScannedLine{"an_unquoted_word", start + R"("after":{"code":one}})", false, 0, ""}),
    [](const testing::TestParamInfo<ScannedLine>& testCase) {
        return std::string(testCase.param.name);
    });

// Texts are read many bytes at a time: whatever ends a plain run (a quote, an escape, a control
// character) is found at every place in and across those blocks, and other bytes are not taken
// for one.
TEST(HistoryLineScanBlocks, FindsATextsEndAndEscapesAtEveryPlace) {
    // The bytes as they stand in the JSON text, whether the line may hold them, and what they
    // decode to.
    struct Insert {
        std::string written;
        bool readable;
        std::string read;
    };
    // JSON forbids raw bytes below 0x20 in a text, so 0x01 and 0x1f are refused, while 0x7f and
    // the space lie just outside that range. The bytes of 0xc3 0xa9 are negative as signed chars
    // and would pass for control characters in a signed comparison. The empty insert leaves only
    // the closing quote to be found.
    const std::vector<Insert> inserts{{R"(\")", true, "\""},  {R"(\\)", true, "\\"},
                                      {"\x01", false, ""},    {"\x1f", false, ""},
                                      {"\x7f", true, "\x7f"}, {"\xc3\xa9", true, "\xc3\xa9"},
                                      {" ", true, " "},       {"", true, ""}};
    for (const Insert& insert : inserts) {
        // Each step moves the insert one byte further, and the second loop sets the distance from
        // it to the closing quote. With 2 before, an escaped quote and 1 after, the line holds
        // aa\"b and the title must be aa"b.
        for (std::size_t before = 0; before < 40; ++before) {
            for (const std::size_t after : {std::size_t{0}, std::size_t{1}, std::size_t{17}}) {
                std::string line = start + R"("after":{"code":3,"title":")";
                line.append(before, 'a').append(insert.written).append(after, 'b').append(R"("}})");
                ScannedEntry entry;
                const bool readable = scanHistoryLine(line, entry);
                // Has to stand before the assertion, since it adds the position only to failures
                // that come later in the same scope.
                SCOPED_TRACE(testing::Message()
                             << "insert " << testing::PrintToString(insert.written) << " after "
                             << before << " bytes, " << after << " after it");
                ASSERT_EQ(readable, insert.readable);
                if (readable) {
                    EXPECT_EQ(entry.title,
                              std::string(before, 'a') + insert.read + std::string(after, 'b'));
                }
            }
        }
    }
}

}  // namespace
}  // namespace merlanto::history_events_test
