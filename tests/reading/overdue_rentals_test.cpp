/*
 * Checks the list of rentals still out, which is built from the movie, game and member files and
 * dated from the shop's history log. The cases put records and log lines in a folder, or leave it
 * empty, then call rentalsOut() with a chosen "now" and compare what comes back. The record files
 * decide what is out and the log supplies the time, so a rental with no matching log line is still
 * listed, with its time unknown. Log lines that can't be read reach a callback, which the fixture
 * turns into text.
 */
#include "reading/overdue_rentals.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "base/cp437.h"
#include "shop_history.h"
#include "store/file_steps.h"
#include "store/records.h"
#include "support/record_builders.h"
#include "support/record_files.h"
#include "support/test_folder.h"

namespace merlanto {
namespace {

// "kind code days since member(name, phone)" of each rental, in the list's order.
std::vector<std::string> described(const std::vector<OutRental>& rentals) {
    std::vector<std::string> lines;
    for (const OutRental& rental : rentals) {
        std::string line = (rental.kind == RentalKind::movie ? "movie " : "game ") +
                           std::to_string(rental.code) + " " + rental.title + " days " +
                           (rental.days ? std::to_string(*rental.days) : "?") + " since " +
                           rental.since.value_or("?");
        // A missing renter leaves out the whole member part, while a renter with unknown details
        // prints "?" for each: the Tetris line ends after its date, but Heat's ends in "member 99
        // ? ?".
        if (rental.renter) {
            line += " member " + std::to_string(rental.renter->code) + " " +
                    rental.renter->name.value_or("?") + " " +
                    (rental.renter->phone ? std::to_string(*rental.renter->phone) : "?");
        }
        lines.push_back(line);
    }
    return lines;
}

class Overdue : public testing::Test {
  protected:
    // Problems are appended and never cleared here, so a second call in one test would add to
    // those of the first.
    std::vector<OutRental> rentals() {
        return rentalsOut(test::testNow(), [&](std::int64_t line, const std::string& why) {
            problems.push_back(std::to_string(line) + ": " + why);
        });
    }

    std::vector<std::string> problems;
    test::TestFolder folder;
};

TEST_F(Overdue, ListsWhatIsOutLongestFirstWithItsTimeAndRenter) {
    const MovieRecord titanic = test::movie({.code = 7, .title = "Titanic"});
    const MovieRecord alien = test::movie({.code = 8, .title = "Alien"});
    const MovieRecord heat = test::movie({.code = 9, .title = "Heat"});
    const MovieRecord up = test::movie({.code = 10, .title = "Up"});
    const MovieRecord ran = test::movie({.code = 11, .title = "Ran"});
    const GameRecord tetris = test::game({.name = "Tetris", .code = 3});
    const GameRecord pacman = test::game({.name = "Pac-Man", .code = -4});
    test::writeRecords<MovieRecord>(MOVIES_FILE,
                                    {test::rentedTo(titanic, 15), alien, test::rentedTo(heat, 99),
                                     test::rentedTo(up, 16), test::rentedTo(ran, 15)});
    // Pac-Man, like Alien among the movies, is stored without being rented and must not appear in
    // the list.
    test::writeRecords<GameRecord>(GAMES_FILE, {test::rented(tetris), pacman});
    // Code 15 is there twice and 99 not at all. The first match gives the name, so Titanic and Ran
    // show Ana López and not Otra Ana, and Heat keeps the bare code.
    test::writeRecords<MemberRecord>(
        MEMBERS_FILE, {test::member({.name = "Ana López"_cp, .phone = 915550015, .code = 15}),
                       test::member({.name = "Luis Gil", .phone = 600111222, .code = 16}),
                       test::member({.name = "Otra Ana", .phone = 1, .code = 15})});

    test::ShopHistory history;
    // Up went out and came back; it is out again without an entry (a counter that kept no
    // history, say), so its time is not known.
    history.rewrite(test::daysAgo(20), "rental", MOVIES_FILE, 3, up, test::rentedTo(up, 16));
    history.rewrite(test::daysAgo(10), "return", MOVIES_FILE, 3, test::rentedTo(up, 16), up);
    history.rewrite(test::daysAgo(15), "rental", MOVIES_FILE, 0, titanic,
                    test::rentedTo(titanic, 15));
    history.rewrite(test::daysAgo(14), "return", MOVIES_FILE, 0, test::rentedTo(titanic, 15),
                    titanic);
    // This second rental is the one that counts, since the return above closed the first. 12 days
    // and 3 hours before testNow() is 2026-02-26T09:00, shown as 12 days.
    history.rewrite(test::daysAgo(12, 3), "rental", MOVIES_FILE, 0, titanic,
                    test::rentedTo(titanic, 15));
    // An entry that is neither rental nor return must leave the time of the open rental as it was.
    history.rewrite(test::daysAgo(11), "change", MOVIES_FILE, 0, titanic, titanic);
    history.rewrite(test::daysAgo(9), "rental", MOVIES_FILE, 1, alien, test::rentedTo(alien, 16));
    history.rewrite(test::daysAgo(8), "return", MOVIES_FILE, 1, test::rentedTo(alien, 16), alien);
    history.rewrite(test::daysAgo(5), "rental", GAMES_FILE, 0, tetris, test::rented(tetris));
    // The tenth line of the log. It is reported under that number, and the Heat entry after it
    // must still be read.
    history.line("{broken");
    // 1 day and 23 hours is 47 hours, which gives 1 day: part days are cut off, not rounded.
    history.rewrite(test::daysAgo(1, 23), "rental", MOVIES_FILE, 2, heat, test::rentedTo(heat, 99));
    history.write();

    // Rentals of unknown time come first, then the others from the longest out to the shortest.
    // Ran has no log line at all and so joins Up at the top.
    EXPECT_EQ(described(rentals()),
              (std::vector<std::string>{
                  "movie 10 Up days ? since ? member 16 Luis Gil 600111222",
                  "movie 11 Ran days ? since ? member 15 Ana López 915550015",
                  std::string("movie 7 Titanic days 12 since 2026-02-26T09:00:00+00:00 ") +
                      "member 15 Ana López 915550015",
                  "game 3 Tetris days 5 since 2026-03-05T12:00:00+00:00",
                  "movie 9 Heat days 1 since 2026-03-08T13:00:00+00:00 member 99 ? ?",
              }));
    EXPECT_EQ(problems, std::vector<std::string>{"10: not a history entry (a JSON object)"});
}

TEST_F(Overdue, AShopWithoutFilesOrHistoryHasNothingOut) {
    EXPECT_TRUE(rentals().empty());
    EXPECT_TRUE(problems.empty());
}

TEST_F(Overdue, ARentalAtTheCounterIsOutSinceItsOwnHistoryLine) {
    test::writeRecords<MovieRecord>(MOVIES_FILE, {test::movie({.code = 7})});
    MovieRecord buffer;
    // No ShopHistory is used here: the log line has to come from rewriteInPlace() itself.
    scanRecords(MOVIES_FILE, buffer, [&](MovieScan& scan) {
        buffer.status.assign(MOVIE_RENTED);
        buffer.renterCode = 15;
        EXPECT_TRUE(scan.rewriteInPlace());
        return ScanStep::stop;
    });
    // The entry carries the real time of the rewrite, so testNow() would not fit. Reading the
    // clock after the rewrite keeps "now" from falling before the entry.
    const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    const std::vector<OutRental> out =
        rentalsOut(now, [&](std::int64_t, const std::string& why) { ADD_FAILURE() << why; });
    ASSERT_EQ(out.size(), 1u);
    ASSERT_TRUE(out[0].since.has_value());
    // The digits depend on when and where the test runs, so only the form is checked, with either
    // sign of offset.
    EXPECT_TRUE(std::regex_match(*out[0].since,
                                 std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d)")))
        << *out[0].since;
    EXPECT_EQ(out[0].days, 0);
    ASSERT_TRUE(out[0].renter.has_value());
    EXPECT_EQ(out[0].renter->code, 15);
    // No member file was written, so the code from the movie record is all that is known of the
    // renter.
    EXPECT_FALSE(out[0].renter->name.has_value());
}

}  // namespace
}  // namespace merlanto
