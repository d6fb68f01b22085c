/*
 * Checks the report of rentals, returns, takings and new records by day, its rankings and the
 * dates it accepts. The fixture writes one small history of four days, and its tests ask for the
 * whole of it or for a period. The ranking test builds a longer history of its own, because the
 * fixture has too few records to fill a list of ten. Figures and rankings are turned into short
 * strings, so that a failure shows a whole row at once.
 */
#include "reading/shop_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shop_history.h"
#include "store/file_steps.h"
#include "support/record_builders.h"
#include "support/record_files.h"
#include "support/test_folder.h"

namespace merlanto {
namespace {

// "day: movie rentals, game rentals, movie returns, game returns, takings, new members, new
// movies, new games"
std::string figures(const DayFigures& day) {
    // The total belongs to no day, so its row starts with a bare ": ".
    return day.day + ": " + std::to_string(day.movieRentals) + " " +
           std::to_string(day.gameRentals) + " " + std::to_string(day.movieReturns) + " " +
           std::to_string(day.gameReturns) + " " + std::to_string(day.takings) + " " +
           std::to_string(day.newMembers) + " " + std::to_string(day.newMovies) + " " +
           std::to_string(day.newGames);
}

std::vector<std::string> ranked(const std::vector<RentalCount>& counted) {
    std::vector<std::string> lines;
    lines.reserve(counted.size());
    for (const RentalCount& one : counted)
        lines.push_back(std::to_string(one.rentals) + "x " + std::to_string(one.code) + " " +
                        one.name);
    return lines;
}

class Report : public testing::Test {
  protected:
    void SetUp() override {
        // Only the members get a record file. Movie and game names in the rankings therefore have
        // to come from the history entries.
        test::writeRecords<MemberRecord>(MEMBERS_FILE,
                                         {test::member({.name = "Ana", .code = 15}),
                                          test::member({.name = "Luis", .code = 16})});
        const MovieRecord titanic = test::movie({.code = 7, .price = 300, .title = "Titanic"});
        const MovieRecord alien = test::movie({.code = 8, .price = 250, .title = "Alien"});
        const GameRecord tetris = test::game({.name = "Tetris", .code = 3, .price = 25});
        // Day 1 (2026-03-02): two movies added, one member, Titanic rented at 300.
        history.added("2026-03-02T09:00:00+01:00", "new_movie", MOVIES_FILE, 0, titanic);
        history.added("2026-03-02T09:01:00+01:00", "new_movie", MOVIES_FILE, 1, alien);
        history.added("2026-03-02T09:02:00+01:00", "new_member", MEMBERS_FILE, 0,
                      test::member({.code = 15}));
        history.rewrite("2026-03-02T10:00:00+01:00", "rental", MOVIES_FILE, 0, titanic,
                        test::rentedTo(titanic, 15));
        // Day 2: nothing. Day 3 (2026-03-04): Titanic back; its price went up to 400 and it
        // went out again to member 16; Alien out to 15; Tetris out; 40 games imported.
        MovieRecord dearer = titanic;
        // A rental must be charged at the price in its own entry: 300 on the first day and 400
        // here, not one price for both.
        dearer.price = 400;
        history.rewrite("2026-03-04T09:00:00+01:00", "return", MOVIES_FILE, 0,
                        test::rentedTo(titanic, 15), titanic);
        history.rewrite("2026-03-04T09:30:00+01:00", "change", MOVIES_FILE, 0, titanic, dearer);
        history.rewrite("2026-03-04T10:00:00+01:00", "rental", MOVIES_FILE, 0, dearer,
                        test::rentedTo(dearer, 16));
        history.rewrite("2026-03-04T11:00:00+01:00", "rental", MOVIES_FILE, 1, alien,
                        test::rentedTo(alien, 15));
        // A game rental names no member, so it adds to the takings and the game ranking but not to
        // the member ranking.
        history.rewrite("2026-03-04T12:00:00+01:00", "rental", GAMES_FILE, 0, tetris,
                        test::rented(tetris));
        // Record 0 is Tetris, so the imported run starts at 1.
        history.imported("2026-03-04T13:00:00+01:00", GAMES_FILE, 1, 40);
        // Day 4 (2026-03-05), just before midnight at the counter: Tetris back.
        history.rewrite("2026-03-05T23:59:59+01:00", "return", GAMES_FILE, 0, test::rented(tetris),
                        tetris);
        // The twelfth line of the log, hence the "12:" in the expected problem.
        history.line("garbage");
        history.write();
    }

    ShopReport report(const ReportPeriod& period) {
        return shopReport(period, [&](std::int64_t line, const std::string& why) {
            problems.push_back(std::to_string(line) + ": " + why);
        });
    }

    test::TestFolder folder;
    test::ShopHistory history;
    std::vector<std::string> problems;
};

TEST_F(Report, CountsEachDayOfTheCounterAndTheTotal) {
    const ShopReport shop = report({});
    std::vector<std::string> days;
    for (const DayFigures& day : shop.days)
        days.push_back(figures(day));
    // The third of March has no entries but lies between days that do, so it gets a row of zeros.
    // The takings of the fourth are 400 for Titanic, 250 for Alien and 25 for Tetris, 675 in all.
    EXPECT_EQ(days, (std::vector<std::string>{
                        "2026-03-02: 1 0 0 0 300 1 2 0",
                        "2026-03-03: 0 0 0 0 0 0 0 0",
                        "2026-03-04: 2 1 1 0 675 0 0 40",
                        "2026-03-05: 0 0 0 1 0 0 0 0",
                    }));
    // Takings add up to 300 + 675 = 975; returns bring in nothing.
    EXPECT_EQ(figures(shop.total), ": 3 1 1 1 975 1 2 40");
    EXPECT_EQ(problems, std::vector<std::string>{"12: not a history entry (a JSON object)"});
}

TEST_F(Report, RanksTheRecordsAndMembersRentedMost) {
    const ShopReport shop = report({});
    EXPECT_EQ(ranked(shop.topMovies), (std::vector<std::string>{"2x 7 Titanic", "1x 8 Alien"}));
    EXPECT_EQ(ranked(shop.topGames), std::vector<std::string>{"1x 3 Tetris"});
    // Ana took Titanic and then Alien, Luis took Titanic once. That makes 3 of the 4 rentals, the
    // fourth being the game.
    EXPECT_EQ(ranked(shop.topMembers), (std::vector<std::string>{"2x 15 Ana", "1x 16 Luis"}));
}

TEST_F(Report, APeriodKeepsItsDaysOnly) {
    const ShopReport shop = report({.from = "2026-03-03", .to = "2026-03-04"});
    // The empty third of March is inside the period but comes before its first entry, so it gets
    // no row: zeros fill gaps between days and not the edges. An assertion that stops the test is
    // needed because days[0] is read next.
    ASSERT_EQ(shop.days.size(), 1u);
    EXPECT_EQ(figures(shop.days[0]), "2026-03-04: 2 1 1 0 675 0 0 40");
    EXPECT_EQ(figures(shop.total), ": 2 1 1 0 675 0 0 40");
    // Both have one rental once the first day is left out, and the lower code goes first.
    EXPECT_EQ(ranked(shop.topMembers), (std::vector<std::string>{"1x 15 Ana", "1x 16 Luis"}));

    // Either end may be left open. From April there is nothing to list, while up to the second of
    // March, that day included, one movie rental remains.
    EXPECT_TRUE(report({.from = "2026-04-01"}).days.empty());
    EXPECT_EQ(report({.to = "2026-03-02"}).total.movieRentals, 1);
}

TEST(ReportRanking, KeepsTheTenRentedMostInOrder) {
    test::TestFolder folder;
    test::ShopHistory history;
    // Movie k (k = 0..11, code 100 - k) is rented k times: with the one below, twelve records
    // were rented, and the two rented least fall off.
    for (int k = 0; k < 12; ++k) {
        const MovieRecord movie = test::movie({.code = 100 - k, .title = "Movie"});
        // For k = 0 the loop adds nothing, so code 100 is never in the history. That leaves codes
        // 99 down to 89, with 1 to 11 rentals.
        for (int n = 0; n < k; ++n) {
            history.rewrite("2026-03-02T10:00:00+01:00", "rental", MOVIES_FILE, k, movie,
                            test::rentedTo(movie, 15));
        }
    }
    // Two records with equal counts: the lower code first.
    const MovieRecord low = test::movie({.code = 1, .title = "Low"});
    // Eleven rentals tie with code 89. These entries come last in the log and at a higher record
    // number, so only the code can put this movie first.
    for (int n = 0; n < 11; ++n) {
        history.rewrite("2026-03-02T10:00:00+01:00", "rental", MOVIES_FILE, 50, low,
                        test::rentedTo(low, 15));
    }
    history.write();
    // This history has no bad lines, so a reported problem fails the test.
    const ShopReport shop =
        shopReport({}, [](std::int64_t, const std::string& why) { ADD_FAILURE() << why; });
    std::vector<std::string> codes;
    for (const RentalCount& one : shop.topMovies)
        codes.push_back(std::to_string(one.code) + ":" + std::to_string(one.rentals));
    // Of the twelve, 98 with 2 rentals and 99 with 1 are cut.
    EXPECT_EQ(codes, (std::vector<std::string>{"1:11", "89:11", "90:10", "91:9", "92:8", "93:7",
                                               "94:6", "95:5", "96:4", "97:3"}));
}

TEST(ReportDates, AreRealDaysWrittenInFull) {
    EXPECT_TRUE(isReportDate("2026-03-02"));
    // 2024 is a leap year and 2026 is not, so the 29th of February is a real day only in the
    // first.
    EXPECT_TRUE(isReportDate("2024-02-29"));
    EXPECT_FALSE(isReportDate("2026-02-29"));
    EXPECT_FALSE(isReportDate("2026-3-2"));
    // A valid date with more text after it is refused as well, so the whole string has to match.
    EXPECT_FALSE(isReportDate("2026-03-02T10:00"));
    EXPECT_FALSE(isReportDate("today"));
    EXPECT_FALSE(isReportDate(""));
}

}  // namespace
}  // namespace merlanto
