// Reading the history back with a test on each line's text: the tests on a line's text pass
// every entry about a code and few others, a line they turn down is still told when it is
// broken, an import's codes come back as written, and JSON Lines are safe on a terminal.
#include "store/history_reading.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "store/file_steps.h"
#include "store/history_log.h"
#include "support/test_folder.h"

namespace merlanto {
namespace {

struct NumberCase {
    const char* name;
    std::string line;
    std::int64_t number;
    bool mentioned;
};

void PrintTo(const NumberCase& c, std::ostream* out) {
    *out << c.name;
}

class MentionsNumber : public testing::TestWithParam<NumberCase> {};

TEST_P(MentionsNumber, FindsTheNumberAsAValueOfItsOwn) {
    EXPECT_EQ(mentionsNumber(GetParam().line, GetParam().number), GetParam().mentioned);
}

const std::string rental =
    R"({"time":"2026-03-07T10:15:07+01:00","action":"rental","file":"nuevas.mto","record":3,)"
    R"("before":{"code":70,"title":"Top 7","price":-7},"after":{"code":70,"renterCode":15}})";

INSTANTIATE_TEST_SUITE_P(
    Cases, MentionsNumber,
    testing::Values(NumberCase{"a_code", rental, 70, true},
                    NumberCase{"a_renter_at_an_objects_end", rental, 15, true},
                    NumberCase{"a_record_number", rental, 3, true},
                    NumberCase{"a_negative_number", rental, -7, true},
                    NumberCase{"not_the_digits_of_the_time", rental, 10, false},
                    NumberCase{"not_inside_a_longer_number", rental, 0, false},
                    NumberCase{"not_a_text_with_the_digits", rental, 7, false},
                    NumberCase{"not_the_number_without_its_minus", rental, 700, false},
                    NumberCase{"in_a_list", R"({"codes":[5,[7,9],12]})", 12, true},
                    NumberCase{"first_in_a_list", R"({"codes":[5,[7,9],12]})", 5, true},
                    NumberCase{"a_run_end", R"({"codes":[5,[7,9],12]})", 9, true},
                    NumberCase{"with_blanks_around", R"({"code" : 42 , "x":1})", 42, true},
                    NumberCase{"with_tabs_around", "{\"code\":\t42\t}", 42, true},
                    NumberCase{"a_decimal_number_is_not_it", R"({"x":4.5})", 4, false},
                    NumberCase{"an_exponent_is_not_it", R"({"x":4e2})", 4, false}),
    [](const testing::TestParamInfo<NumberCase>& testCase) {
        return std::string(testCase.param.name);
    });

// Each action has a name of its own, read back as that action.
TEST(HistoryActions, EachNameIsReadBackAsItsAction) {
    for (const HistoryActionName& row : historyActionNames) {
        EXPECT_EQ(historyActionNamed(nameOf(row.action)), row.action) << row.name;
    }
    EXPECT_EQ(nameOf(HistoryAction::giveBack), "return");
    EXPECT_EQ(historyActionNamed("Rental"), std::nullopt);
    EXPECT_EQ(historyActionNamed(""), std::nullopt);
}

TEST(HistoryLineTests, ActionAndDateComeFromTheLinesStart) {
    EXPECT_EQ(entryAction(rental), HistoryAction::rental);
    // A name the program does not write is no action of its own.
    EXPECT_EQ(entryAction(R"({"time":"t","action":"rentals"})"), std::nullopt);
    EXPECT_EQ(entryDate(rental), "2026-03-07");
    // A line in another shape: no answer, and the reader looks at the whole line.
    EXPECT_EQ(entryAction(R"({"file":"nuevas.mto","record":1,"before":{"code":7,"title":"A"},)"
                          R"("action":"rental"})"),
              std::nullopt);
    EXPECT_EQ(entryAction(R"({"time":"t","action":"ren\u0074al"})"), std::nullopt);
    EXPECT_EQ(entryDate(R"({"time": "2026-03-07T10:15:07"})"), std::nullopt);
    EXPECT_EQ(entryDate(R"({"time":"yesterday"})"), std::nullopt);
    EXPECT_EQ(dateOf("2026-03-07T10:15:07+01:00"), "2026-03-07");
    EXPECT_EQ(dateOf("t"), std::nullopt);
    EXPECT_EQ(dateOf("2026-3-7T10:15"), std::nullopt);
}

TEST(HistoryJsonLine, EscapesTheC1ControlsAndKeepsTheRest) {
    const nlohmann::ordered_json line = nlohmann::ordered_json::parse(
        "{\"time\":\"t\",\"title\":\"ca\xC2\x9B"
        "1m \xC3\xB1 \\u001b\"}");
    EXPECT_EQ(historyJsonLine(line), R"({"time":"t","title":"ca\u009b1m ñ \u001b"})");
    EXPECT_EQ(nlohmann::ordered_json::parse(historyJsonLine(line)), line);
}

class HistoryReading : public testing::Test {
  protected:
    void writeHistory(const std::string& text) {
        std::ofstream out{std::string(HISTORY_FILE), std::ios::binary};
        out << text;
    }
    // The entries' line numbers and the problems, as read with the test.
    std::vector<std::string> read(const HistoryLineTest& test) {
        std::vector<std::string> seen;
        readHistory(
            test,
            [&](std::int64_t line, const HistoryEntry& entry) {
                seen.push_back(std::to_string(line) + " " + entry.actionName);
            },
            [&](std::int64_t line, const std::string& why) {
                seen.push_back(std::to_string(line) + " " + why);
            });
        return seen;
    }

    test::TestFolder folder;
};

TEST_F(HistoryReading, ALineTheTestTurnsDownIsStillToldWhenItIsBroken) {
    const std::string other = R"({"time":"2026-03-01T09:00:00+01:00","action":"return"})";
    writeHistory(rental + "\n" + other + "\n" +
                 // Half a line fused with the whole one after it, as a full disk leaves it.
                 R"({"time":"2026-03-01T09:00:01+01:00","act)" + other + "\n" +
                 // Cut short at the end of the file.
                 R"({"time":"2026-03-01T09:00:02+01:00","action":"return","after":{"co)");
    const HistoryLineTest none = [](std::string_view) { return false; };
    EXPECT_EQ(read(none), (std::vector<std::string>{"3 not a history entry (a JSON object)",
                                                    "4 not a history entry (a JSON object)"}));
    EXPECT_EQ(
        read(HistoryLineTest()),
        (std::vector<std::string>{"1 rental", "2 return", "3 not a history entry (a JSON object)",
                                  "4 not a history entry (a JSON object)"}));
}

TEST_F(HistoryReading, LinesLongerThanAReadBlockAreReadWhole) {
    // A line of 600 kB spans three of the reader's blocks.
    const std::string longTitle(std::size_t{600} * 1024, 'x');
    writeHistory(rental + "\n" + R"({"time":"t","action":"change","title":")" + longTitle +
                 "\"}\n" + rental + "\n");
    std::string title;
    readHistory(
        [&](std::int64_t, const HistoryEntry& entry) {
            if (entry.action == HistoryAction::change) title = (*entry.line)["title"];
        },
        [](std::int64_t line, const std::string& why) { FAIL() << line << " " << why; });
    EXPECT_EQ(title, longTitle);
}

TEST_F(HistoryReading, EveryLineComesOnceWithItsNumberAsItStands) {
    const std::string tooLong(longestHistoryLine + 1, 'x');
    // The line end of the second line falls on the reader's first block's last byte.
    const std::string filler(std::size_t{256} * 1024 - 3, 'f');
    struct Case {
        std::string text;
        std::vector<std::string> lines;  // number, tooLong, text
    };
    const std::vector<Case> cases = {
        {"", {}},
        {"a\n", {"1 a"}},
        {"a", {"1 a"}},
        {"a\n\nb", {"1 a", "2 ", "3 b"}},
        {"a\n" + tooLong + "\nb\n", {"1 a", "2 too long ", "3 b"}},
        {"a\n" + tooLong, {"1 a", "2 too long "}},
        {"a\n" + filler + "\nb\n", {"1 a", "2 " + filler, "3 b"}},
    };
    for (const Case& c : cases) {
        writeHistory(c.text);
        std::vector<std::string> seen;
        forEachHistoryLine([&](std::int64_t number, std::string_view line, bool isTooLong) {
            seen.push_back(std::to_string(number) + (isTooLong ? " too long " : " ") +
                           std::string(line));
        });
        EXPECT_EQ(seen, c.lines) << c.text.substr(0, 20);
    }
}

TEST_F(HistoryReading, AnImportsCodesComeBackInRunsAcrossItsLines) {
    openOrCreate(MOVIES_FILE, MovieRecord::size);
    // 5,000 scattered codes: more runs than one line takes, then one long run.
    CodeRuns codes;
    for (std::int64_t i = 0; i < 5000; ++i)
        codes.add(i * 3);
    for (std::int64_t code = 100000; code < 100500; ++code)
        codes.add(code);
    HistoryLog history;
    logImport(history, MOVIES_FILE, 40, 5500, "lista.csv", codes.runs());

    std::vector<CodeRun> read;
    std::vector<std::string> lines;
    readHistory(
        [&](std::int64_t, const HistoryEntry& entry) {
            read.insert(read.end(), entry.codes.begin(), entry.codes.end());
            lines.push_back(entry.actionName + " " + entry.summary);
        },
        [](std::int64_t line, const std::string& why) { FAIL() << line << " " << why; });
    EXPECT_EQ(read, codes.runs());
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "import 4096 records from lista.csv, from record 40 on",
                         "import 1404 records from lista.csv, from record 4136 on"}));
    // Both lines went in one write, each as long as a line of the history may be.
    for (const std::string& line : test::fileLines(HISTORY_FILE)) {
        EXPECT_LT(line.size(), std::size_t{100} * 1024);
    }
}

TEST_F(HistoryReading, AnImportWithoutCodesIsOneLine) {
    HistoryLog history;
    logImport(history, GAMES_FILE, 0, 1, "uno.csv", {{-4, -4}});
    const std::vector<std::string> lines = test::fileLines(HISTORY_FILE);
    ASSERT_EQ(lines.size(), 1u);
    const nlohmann::json entry = nlohmann::json::parse(lines[0]);
    EXPECT_EQ(entry["codes"], nlohmann::json::parse("[-4]"));
    EXPECT_EQ(entry["records"], 1);
}

}  // namespace
}  // namespace merlanto
