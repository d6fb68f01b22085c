// merlanto report through the built program on a scripted history: the text, a period, and the
// page written where the user said.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "cli_run.h"
#include "reading/shop_history.h"
#include "shop_fixtures.h"
#include "store/file_steps.h"
#include "support/record_builders.h"
#include "support/record_files.h"
#include "support/test_folder.h"

namespace merlanto::test {
namespace {

// Runs the report command on scripted histories with fixed dates and checks the counts, the
// takings, the chosen period, the HTML page and the messages for bad input. This fixture puts its
// shop in the subfolder "tienda" and runs the program from the folder above with -C, so a path
// resolved from the wrong folder shows up. The second fixture places its shop in the test folder
// itself and damages two history lines between good ones. In both, the history is gathered in
// memory and reaches the disk with write(), which has to happen before the program runs.
class Report : public testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directory("tienda");
        // The records and the history are written by bare name into the current folder, so it has
        // to be the shop's folder until history.write() is done. Afterwards SetUp steps back out,
        // or the tests would start from inside the shop.
        std::filesystem::current_path("tienda");
        writeRecords<MemberRecord>(MEMBERS_FILE, {member({.name = "Ana", .code = 15})});
        const MovieRecord titanic = movie({.code = 7, .price = 300, .title = "Titanic"});
        // A title made of markup, to show that the page escapes it. No movie or game file is
        // written, so the titles and prices in the report have to come from the history entries.
        const MovieRecord script = movie({.code = 8, .price = 50, .title = "<script>x</script>"});
        const GameRecord tetris = game({.name = "Tetris", .code = 3, .price = 25});
        ShopHistory history;
        // Titanic is the one title with an entry for being added, so the report counts one new
        // movie although three titles are rented.
        history.added("2026-03-02T09:00:00+01:00", "new_movie", MOVIES_FILE, 0, titanic);
        history.added("2026-03-02T09:05:00+01:00", "new_member", MEMBERS_FILE, 0,
                      member({.code = 15}));
        history.rewrite("2026-03-02T10:00:00+01:00", "rental", MOVIES_FILE, 0, titanic,
                        rentedTo(titanic, 15));
        history.rewrite("2026-03-04T10:00:00+01:00", "return", MOVIES_FILE, 0,
                        rentedTo(titanic, 15), titanic);
        history.rewrite("2026-03-04T11:00:00+01:00", "rental", MOVIES_FILE, 1, script,
                        rentedTo(script, 15));
        history.rewrite("2026-03-04T12:00:00+01:00", "rental", GAMES_FILE, 0, tetris,
                        rented(tetris));
        history.write();
        std::filesystem::current_path(folder.path());
    }

    TestFolder folder;
};

TEST_F(Report, PrintsEachDayTheTotalAndWhatWasRentedMost) {
    const CliRun run = runMerlanto(folder.path(), {"report", "-C", "tienda"});
    EXPECT_EQ(run.status, 0) << run.err;
    // March 3rd has no entries and still gets a row of zeros. Takings are counted on the day of
    // the rental: 300 on the 2nd, then 50 + 25 = 75 on the 4th, where the return adds nothing. The
    // member's 2 rentals are the movies, without the game.
    EXPECT_EQ(run.out,
              "Shop report, 2026-03-02 to 2026-03-04\n"
              "\n"
              "                  RENTALS        RETURNS                              NEW\n"
              "DAY         MOVIES  GAMES  MOVIES  GAMES  TAKINGS  MEMBERS  MOVIES  GAMES\n"
              "2026-03-02       1      0       0      0      300        1       1      0\n"
              "2026-03-03       0      0       0      0        0        0       0      0\n"
              "2026-03-04       1      1       1      0       75        0       0      0\n"
              "TOTAL            2      1       1      0      375        1       1      0\n"
              "\n"
              "Movies rented most\n"
              "  RENTALS  CODE  TITLE\n"
              "        1     7  Titanic\n"
              "        1     8  <script>x</script>\n"
              "\n"
              "Games rented most\n"
              "  RENTALS  CODE  NAME\n"
              "        1     3  Tetris\n"
              "\n"
              "Members who rented most movies\n"
              "  RENTALS  CODE  NAME\n"
              "        2    15  Ana\n");
}

TEST_F(Report, APeriodAndItsMistakes) {
    // Without --to the period ends on the last day of the history. Leaving out the 2nd takes away
    // Titanic's rental and its 300, while its return on the 4th still counts.
    const CliRun run =
        runMerlanto(folder.path(), {"report", "-C", "tienda", "--from", "2026-03-03"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.out.starts_with("Shop report, 2026-03-03 to 2026-03-04\n")) << run.out;
    EXPECT_NE(run.out.find("\nTOTAL            1      1       1      0       75"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("2026-03-02"), std::string::npos);

    // A period with no entries is a valid question: it succeeds, and the heading repeats the dates
    // asked for.
    const CliRun empty = runMerlanto(
        folder.path(), {"report", "-C", "tienda", "--from", "2027-01-01", "--to", "2027-01-31"});
    EXPECT_EQ(empty.status, 0);
    EXPECT_TRUE(empty.out.starts_with("Shop report, 2027-01-01 to 2027-01-31\n"));

    // Each date is valid by itself and the mistake is their order, which is reported as a usage
    // error with status 2.
    const CliRun backwards = runMerlanto(
        folder.path(), {"report", "-C", "tienda", "--from", "2026-03-04", "--to", "2026-03-02"});
    EXPECT_EQ(backwards.status, 2);
    EXPECT_EQ(backwards.err,
              "merlanto: --from 2026-03-04 is after --to 2026-03-02\n"
              "Try 'merlanto report --help' for more information.\n");

    // The text has the shape of a date, but February has no 30th day, so a check of the format
    // alone would let it through.
    const CliRun notADate = runMerlanto(folder.path(), {"report", "--to", "2026-02-30"});
    EXPECT_EQ(notADate.status, 2);
    EXPECT_NE(notADate.err.find("--to \"2026-02-30\" is not a day of the calendar"),
              std::string::npos)
        << notADate.err;
}

TEST_F(Report, WritesTheSelfContainedPageWhereTheUserSaid) {
    // As every path under -C, the page's is taken from the shop's folder.
    const CliRun run =
        runMerlanto(folder.path(), {"report", "-C", "tienda", "--html", "informe.html"});
    EXPECT_EQ(run.status, 0) << run.err;
    ASSERT_TRUE(std::filesystem::exists(folder.path() / "tienda" / "informe.html"));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "informe.html"));
    EXPECT_NE(run.out.find("\nThe report as a page: informe.html\n"), std::string::npos);
    const std::string page = fileText(folder.path() / "tienda" / "informe.html");
    // The policy blocks everything except inline styles, so the page has to carry its own styling
    // and can run no script.
    EXPECT_NE(page.find("content=\"default-src 'none'; style-src 'unsafe-inline'\""),
              std::string::npos);
    EXPECT_NE(page.find("&lt;script&gt;x&lt;/script&gt;"), std::string::npos);
    // Holds for the page's own markup as well as for the movie's title, which appears in escaped
    // form.
    EXPECT_EQ(page.find("<script"), std::string::npos);
    // Nothing from outside: no links, sources or imports.
    for (const std::string outside : {"src=", "href=", "<link", "@import", "url("}) {
        EXPECT_EQ(page.find(outside), std::string::npos) << outside;
    }
    // In the rentals' chart a bar for each kind rented on a day: Titanic on the 2nd; a movie and
    // a game on the 4th. In the takings' one a bar for each day that took something.
    const std::regex bar("<div class=\"bar\"");
    EXPECT_EQ(
        std::distance(std::sregex_iterator(page.begin(), page.end(), bar), std::sregex_iterator()),
        2 + 3);
}

TEST_F(Report, APageThatCannotBeWrittenIsAFailure) {
    const CliRun run =
        runMerlanto(folder.path(), {"report", "-C", "tienda", "--html", "no/such/folder/x.html"});
    // The command line is correct and the writing fails, so the status is 1 and not the 2 of a
    // usage mistake.
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("merlanto: cannot "), std::string::npos) << run.err;
}

// A history damaged by hand: a rental whose price no record can hold, and a line of 10 MB, too
// long to read. Each is named on standard error and left out; the rest of the history counts,
// for the report, the overdue list and the history alike.
class DamagedHistory : public testing::Test {
  protected:
    void SetUp() override {
        const MovieRecord titanic = movie({.code = 7, .price = 300, .title = "Titanic"});
        const MovieRecord costly = movie({.code = 8, .price = 200, .title = "Cara"});
        writeRecords<MovieRecord>(MOVIES_FILE, {titanic, rentedTo(costly, 15)});
        ShopHistory history;
        history.rewrite("2026-03-02T10:00:00+01:00", "rental", MOVIES_FILE, 0, titanic,
                        rentedTo(titanic, 15));
        // Lets ShopHistory write a proper entry first and then changes its price, so the line is
        // wrong in that one value.
        std::string line = lineOf([&] {
            ShopHistory one;
            one.rewrite("2026-03-02T11:00:00+01:00", "rental", MOVIES_FILE, 1, costly,
                        rentedTo(costly, 15));
            return one;
        }());
        const std::string price = "\"price\":200";
        // The new price is the largest signed 64-bit integer, so it can be read as a number and is
        // refused for its range. If the price weren't found, replace() would throw and the setup
        // would fail.
        line.replace(line.rfind(price), price.size(), "\"price\":9223372036854775807");
        history.line(line);
        // Ten times the limit of 1048576 bytes, yet a well-formed JSON object, so length is the
        // reason it is refused. The good entry after it shows that reading goes on with the next
        // line.
        history.line("{\"time\":\"2026-03-02T12:00:00+01:00\",\"action\":\"rental\",\"x\":\"" +
                     std::string(std::size_t{10} * 1024 * 1024, 'x') + "\"}");
        history.rewrite("2026-03-03T10:00:00+01:00", "return", MOVIES_FILE, 0,
                        rentedTo(titanic, 15), titanic);
        history.write();
    }

    // The one line a history of one entry holds.
    static std::string lineOf(const ShopHistory& history) {
        // Makes a separate folder current, so this one-entry history doesn't land in the shop. It
        // goes away on return, and the fixture's folder has to be current again for the final
        // write().
        TestFolder scratch;
        history.write();
        std::string line = fileText(HISTORY_FILE);
        // Drops the line's newline, as history.line() is given its text without one.
        line.pop_back();
        return line;
    }

    TestFolder folder;
};

TEST_F(DamagedHistory, TheReportNamesTheBadLinesAndCountsTheRest) {
    const CliRun run = runMerlanto(folder.path(), {"report"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "merlanto.log:2: not a history entry: its price 9223372036854775807 is out of range\n"
              "merlanto.log:3: longer than 1048576 bytes\n");
    // Titanic's rental and return, on either side of the bad lines, are counted. The takings stay
    // at 300, with nothing added for movie 8.
    EXPECT_NE(run.out.find("TOTAL            1      0       1      0      300"), std::string::npos)
        << run.out;
}

TEST_F(DamagedHistory, OverdueAndHistoryNameTheLongLineAndUseTheRest) {
    const CliRun overdue = runMerlanto(folder.path(), {"overdue", "--format", "csv"});
    EXPECT_EQ(overdue.status, 1);
    EXPECT_NE(overdue.err.find("merlanto.log:3: longer than 1048576 bytes\n"), std::string::npos)
        << overdue.err;
    // Movie 7 came back; movie 8's only rental is the line left out.
    EXPECT_NE(overdue.out.find("movie,8,Cara,,,15"), std::string::npos) << overdue.out;
    EXPECT_EQ(overdue.out.find("movie,7"), std::string::npos) << overdue.out;

    const CliRun history = runMerlanto(folder.path(), {"history"});
    EXPECT_EQ(history.status, 1);
    EXPECT_EQ(history.err, "merlanto.log:3: longer than 1048576 bytes\n");
    EXPECT_NE(history.out.find("2026-03-03T10:00:00+01:00  return"), std::string::npos)
        << history.out;
}

}  // namespace
}  // namespace merlanto::test
