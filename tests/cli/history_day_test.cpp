// A day at the counter through the scripted terminal, with an import from the command line in
// the middle, and the history that answers for it: each movie's and each member's story, the
// import that brought a movie in, the deletion that removed a member, the days asked for, and
// the same entries as JSON Lines.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "cli_run.h"
#include "members/member_commands.h"
#include "movies/movie_commands.h"
#include "shop_fixtures.h"
#include "store/file_steps.h"
#include "store/history_log.h"
#include "support/program_run.h"
#include "support/scripted_terminal.h"
#include "support/test_folder.h"

namespace merlanto::test {
namespace {

// The day as the history writes it, moved by `days`.
std::string localDate(int days) {
    // The shift is made in hours on the clock and only then turned into a calendar day of the
    // local time zone, because the history stamps its entries with local time and an offset. A UTC
    // day would differ from those stamps for part of each day wherever the zone is not UTC.
    const std::time_t when = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now() +
                                                                  std::chrono::hours(24 * days));
    std::tm local{};
    localtime_r(&when, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

// The printed lines without their time.
std::vector<std::string> withoutStamps(const std::string& out) {
    std::vector<std::string> lines;
    // The stamp is anchored to the start of the line and takes in the two spaces behind it, so
    // "2024-05-01T10:20:30+02:00  rental ..." becomes "rental ...". A line with a stamp of any
    // other shape stays whole and fails the comparison, which makes every expected list a check of
    // the time format too.
    const std::regex stamp(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d  )");
    std::size_t from = 0;
    // Empty output never enters the loop and gives an empty vector, which is what the tests
    // expecting no entries compare with.
    while (from < out.size()) {
        const std::size_t end = out.find('\n', from);
        lines.push_back(std::regex_replace(out.substr(from, end - from), stamp, ""));
        from = end + 1;
    }
    return lines;
}

// Each test lives through the whole day again in its own folder. The day leaves nine entries, in
// this order: Ana, Luis, Titanic, the import, movie 70 out and back, movie 7 out, the deletion,
// and Ana again. A step added to SetUp changes that count and the stories below.
class HistoryOfADay : public testing::Test {
  protected:
    void SetUp() override {
        ensureRecordFiles();
        ScriptedTerminal terminal;
        FreshCounter fresh(terminal);
        CounterSession& counter = fresh.counter;
        // Answers are queued before the command that reads them, in the order of its questions. A
        // member's code comes last, after name, dni, address and phone.
        terminal.line("Ana Garcia").line("12345678").line("Calle Mayor 1").line("915551234");
        terminal.line("15");
        ASSERT_EQ(runCommand(counter, enterNewMember).ending, Ending::returned);
        terminal.line("Luis Gil").line("2").line("Calle 2").line("3").line("16");
        ASSERT_EQ(runCommand(counter, enterNewMember).ending, Ending::returned);
        terminal.line("Titanic").line("1997").line("Drama").line("194 min").line("J. Cameron");
        // The movie's code is the ninth answer, the 7, and not the 3 or the 350 around it.
        terminal.line("L. DiCaprio").line("3").line("2 copias").line("7").line("350");
        ASSERT_EQ(runCommand(counter, enterNewMovie).ending, Ending::returned);

        writeText("proveedor.csv", "code,title,rating\r\n70,Setenta,1\r\n71,Setenta y uno,2\r\n");
        // The import runs as a program of its own while the counter session stays open, so the
        // rental of movie 70 below also shows that the session sees records another process
        // appended. Titanic is record 0, hence 70 and 71 become records 1 and 2.
        ASSERT_EQ(runMerlanto(folder.path(), {"import", "movies", "proveedor.csv"}).status, 0);

        // Movie 70 to member 15 and back, movie 7 to member 16.
        terminal.line("70").byte('s').line("15").line("s").byte(' ').byte(' ').byte(' ');
        ASSERT_EQ(runCommand(counter, rentMovie).ending, Ending::returned);
        terminal.line("70").byte('s').byte(' ');
        ASSERT_EQ(runCommand(counter, returnMovie).ending, Ending::returned);
        terminal.line("7").byte('s').line("16").line("s").byte(' ').byte(' ').byte(' ');
        ASSERT_EQ(runCommand(counter, rentMovie).ending, Ending::returned);
        // All members deleted; Ana comes back as a member afterwards.
        terminal.byte('s');
        ASSERT_EQ(runCommand(counter, deleteAllMembers).ending, Ending::returned);
        terminal.line("Ana Garcia").line("12345678").line("Calle Mayor 1").line("915551234");
        terminal.line("15");
        ASSERT_EQ(runCommand(counter, enterNewMember).ending, Ending::returned);
        // An answer left over would mean that a command asked fewer questions than the script
        // expects, and later commands would have read the wrong answers.
        ASSERT_TRUE(terminal.scriptDone());
    }

    // The arguments are taken by value because the subcommand is put in front of them. The checks
    // are EXPECT and not ASSERT, since ASSERT can only be used in a function that returns void.
    std::vector<std::string> history(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "history");
        const CliRun run = runMerlanto(folder.path(), arguments);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        return withoutStamps(run.out);
    }

    TestFolder folder;
};

// Ana's line serves for both of her entries: the deletion empties the file, so she gets record 0
// again.
const std::string newAna = "new_member  socios.mto record 0  member 15 \"Ana Garcia\"";
const std::string newLuis = "new_member  socios.mto record 1  member 16 \"Luis Gil\"";
const std::string imported = "import  nuevas.mto  2 records from proveedor.csv, from record 1 on";
const std::string rental70 =
    "rental  nuevas.mto record 1  movie 70 \"Setenta\" rented to member 15";
const std::string return70 =
    "return  nuevas.mto record 1  movie 70 \"Setenta\" returned by member 15";
const std::string rental7 = "rental  nuevas.mto record 0  movie 7 \"Titanic\" rented to member 16";
const std::string deletion = "delete_members  socios.mto  all members deleted";

TEST_F(HistoryOfADay, AMoviesStoryStartsWithTheImportThatBroughtItIn) {
    EXPECT_EQ(history({"--movie", "70"}), (std::vector<std::string>{imported, rental70, return70}));
    EXPECT_EQ(history({"--movie", "71"}), std::vector<std::string>{imported});
    EXPECT_EQ(
        history({"--movie", "7"}),
        (std::vector<std::string>{"new_movie  nuevas.mto record 0  movie 7 \"Titanic\"", rental7}));
}

// The deletion names no member, so it belongs to the story of those the history had seen by then:
// 15 and 16, but not 99.
TEST_F(HistoryOfADay, AMembersStoryEndsWithTheDeletionThatRemovedThem) {
    EXPECT_EQ(history({"--member", "15"}),
              (std::vector<std::string>{newAna, rental70, return70, deletion, newAna}));
    EXPECT_EQ(history({"--member", "16"}), (std::vector<std::string>{newLuis, rental7, deletion}));
    // A member the history never saw was not removed by it.
    EXPECT_EQ(history({"--member", "99"}), std::vector<std::string>{});
}

TEST_F(HistoryOfADay, TheDaysAskedForAreTheDaysTheEntriesWereWritten) {
    const std::vector<std::string> all = history({});
    EXPECT_EQ(all.size(), 9u);
    // Both bounds include their own day, so today as the first or the last day keeps all nine
    // entries.
    EXPECT_EQ(history({"--since", localDate(0)}), all);
    EXPECT_EQ(history({"--until", localDate(0)}), all);
    EXPECT_EQ(history({"--since", localDate(-1), "--until", localDate(1)}), all);
    EXPECT_EQ(history({"--since", localDate(1)}), std::vector<std::string>{});
    EXPECT_EQ(history({"--until", localDate(-1)}), std::vector<std::string>{});
    // The filters narrow each other: an entry must match the member or movie and the days as well.
    EXPECT_EQ(history({"--member", "16", "--since", localDate(0)}),
              (std::vector<std::string>{newLuis, rental7, deletion}));
    EXPECT_EQ(history({"--movie", "70", "--until", localDate(-1)}), std::vector<std::string>{});
}

TEST_F(HistoryOfADay, JsonLinesAreTheEntriesAsTheHistoryHoldsThem) {
    const CliRun run = runMerlanto(folder.path(), {"history", "--format", "json"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> log = fileLines(std::string(HISTORY_FILE));
    std::vector<nlohmann::json> printed;
    std::size_t from = 0;
    while (from < run.out.size()) {
        const std::size_t end = run.out.find('\n', from);
        printed.push_back(nlohmann::json::parse(run.out.substr(from, end - from)));
        from = end + 1;
    }
    ASSERT_EQ(printed.size(), log.size());
    // Parsed values are compared, so the order of keys and the spacing may differ between the log
    // and the output.
    for (std::size_t i = 0; i < log.size(); ++i)
        EXPECT_EQ(printed[i], nlohmann::json::parse(log[i]));

    const CliRun one = runMerlanto(folder.path(), {"history", "--movie", "70", "--format", "json"});
    ASSERT_EQ(one.status, 0);
    const nlohmann::json importEntry = nlohmann::json::parse(one.out.substr(0, one.out.find('\n')));
    EXPECT_EQ(importEntry["action"], "import");
    // Codes are kept as ranges of first and last, so the one pair [70,71] covers both imported
    // movies, and this is how the import is found for movie 70.
    EXPECT_EQ(importEntry["codes"], nlohmann::json::parse("[[70,71]]"));
    EXPECT_EQ(std::count(one.out.begin(), one.out.end(), '\n'), 3);
}

}  // namespace
}  // namespace merlanto::test
