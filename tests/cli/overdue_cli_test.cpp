// merlanto overdue through the built program, on a shop whose history carries chosen times: the
// table, the CSV and the JSON, and --days.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <string>

#include "base/cp437.h"
#include "cli_run.h"
#include "reading/shop_history.h"
#include "shop_fixtures.h"
#include "store/file_steps.h"
#include "support/record_builders.h"
#include "support/record_files.h"
#include "support/test_folder.h"

namespace merlanto::test {
namespace {

// Sets up shops in a test folder, runs the built program's overdue command on them and compares
// exit status, output and error text. The record files say what is out and to whom, while the
// history, whose entries point at a record by file and position, says since when. A rented record
// without a matching history entry is still listed, with its time unknown. Times are counted back
// from the present, so the expected days hold whenever the tests run. The TestFolder has to exist
// first, because the files are written by bare name into the current folder.
std::string ago(int days, int hours) {
    // Rounding down to the second keeps the result from lying in the future: a rental made with
    // ago(5, 0) is at least five full days old when the program runs, so it counts as 5 and not 4.
    const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    return historyTime(now - std::chrono::days{days} - std::chrono::hours{hours});
}

// "2026-03-02" as the table shows "2026-03-02T10:15:00+00:00".
std::string shown(const std::string& time) {
    // Relies on the time starting with a ten-character date. The date is cut from the text as
    // written, with no change of time zone.
    return time.substr(0, 10);
}

// Five records with four of them out, one for each case: a known member and time (7 and 9),
// neither known (8), a game, which has no member (3), and a movie on the shelf (10).
class Overdue : public testing::Test {
  protected:
    void SetUp() override {
        const MovieRecord titanic = movie({.code = 7, .title = "Titanic"});
        const MovieRecord quoted = movie({.code = 8, .title = "El año, \"final\""_cp});
        const MovieRecord heat = movie({.code = 9, .title = "Heat"});
        const GameRecord tetris = game({.name = "Tetris", .code = 3});
        // The order here fixes the positions used in the history below: Titanic is 0, the quoted
        // title 1, "Up" 2 and Heat 3. Moving a record means changing its position there too.
        writeRecords<MovieRecord>(MOVIES_FILE,
                                  {rentedTo(titanic, 15), rentedTo(quoted, 99),
                                   movie({.code = 10, .title = "Up"}), rentedTo(heat, 15)});
        writeRecords<GameRecord>(GAMES_FILE, {rented(tetris)});
        writeRecords<MemberRecord>(
            MEMBERS_FILE, {member({.name = "Ana López"_cp, .phone = 915550015, .code = 15})});
        ShopHistory history;
        history.rewrite(titanicSince, "rental", MOVIES_FILE, 0, titanic, rentedTo(titanic, 15));
        history.rewrite(tetrisSince, "rental", GAMES_FILE, 0, tetris, rented(tetris));
        history.rewrite(heatSince, "rental", MOVIES_FILE, 3, heat, rentedTo(heat, 15));
        history.write();
    }

    TestFolder folder;
    // Fixed once per test, before SetUp runs, so the history and the expected output share the
    // same text even if the clock moves on. The extra hours show that days are whole 24-hour
    // spans: 12 days and 2 hours count as 12.
    const std::string titanicSince = ago(12, 2);
    const std::string tetrisSince = ago(3, 1);
    const std::string heatSince = ago(1, 1);
};

TEST_F(Overdue, PrintsATableLongestOutFirst) {
    const CliRun run = runMerlanto(folder.path(), {"overdue"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // The unknown time comes before the longest known one. The title column is as wide as its
    // longest title, counted in characters: the quoted title has 15, although its ñ takes two
    // bytes in UTF-8. A game's row ends at its title, with no trailing spaces.
    EXPECT_EQ(run.out,
              "DAYS  SINCE       KIND   CODE  TITLE            MEMBER\n"
              "   ?  unknown     movie     8  El año, \"final\"  99 (no such member)\n"
              "  12  " +
                  shown(titanicSince) +
                  "  movie     7  Titanic          15 915550015 Ana López\n"
                  "   3  " +
                  shown(tetrisSince) +
                  "  game      3  Tetris\n"
                  "   1  " +
                  shown(heatSince) +
                  "  movie     9  Heat             15 915550015 Ana López\n"
                  "4 rented out: 3 movies, 1 game\n");
}

// The limit is inclusive: the game, out for 3 days and 1 hour, stays with --days 3. Heat drops out
// with 1 day, and so does movie 8, since an unknown time meets no limit. The title column shrinks
// to the 7 characters of "Titanic".
TEST_F(Overdue, DaysKeepsThoseOutThatLongOrLonger) {
    const CliRun run = runMerlanto(folder.path(), {"overdue", "--days", "3"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "DAYS  SINCE       KIND   CODE  TITLE    MEMBER\n"
              "  12  " +
                  shown(titanicSince) +
                  "  movie     7  Titanic  15 915550015 Ana López\n"
                  "   3  " +
                  shown(tetrisSince) +
                  "  game      3  Tetris\n"
                  "2 rented out: 1 movie, 1 game\n");
    EXPECT_EQ(runMerlanto(folder.path(), {"overdue", "--days", "13"}).out,
              "nothing is rented out\n");
    // A negative number and a word are both mistakes in the command line, which end with status 2.
    EXPECT_EQ(runMerlanto(folder.path(), {"overdue", "--days", "-1"}).status, 2);
    EXPECT_EQ(runMerlanto(folder.path(), {"overdue", "--days", "x"}).status, 2);
}

TEST_F(Overdue, GivesJsonWithExactlyItsKeys) {
    const CliRun run = runMerlanto(folder.path(), {"overdue", "--format", "json"});
    EXPECT_EQ(run.status, 0) << run.err;
    const nlohmann::json list = nlohmann::json::parse(run.out);
    // Has to stop the test on failure, because indexing a const JSON array past its end is
    // undefined.
    ASSERT_EQ(list.size(), 4u);
    // A member code that matches no record still gives an object, with its name and phone null.
    // The game further down has no member at all, so there the whole value is null.
    EXPECT_EQ(list[0],
              nlohmann::json::parse(R"({"kind":"movie","code":8,"title":"El año, \"final\"",
        "since":null,"days":null,"member":{"code":99,"name":null,"phone":null}})"));
    EXPECT_EQ(list[1], nlohmann::json::parse(R"({"kind":"movie","code":7,"title":"Titanic",
        "since":")" + titanicSince + R"(","days":12,
        "member":{"code":15,"name":"Ana López","phone":915550015}})"));
    EXPECT_EQ(list[2], nlohmann::json::parse(R"({"kind":"game","code":3,"title":"Tetris",
        "since":")" + tetrisSince + R"(","days":3,"member":null})"));
    for (const auto& item : list) {
        std::vector<std::string> keys;
        for (const auto& [key, value] : item.items())
            keys.push_back(key);
        // nlohmann::json walks an object's keys in sorted order, so the expected list is
        // alphabetical whatever order the program printed them in. This loop also covers the
        // fourth item, Heat, which is not compared above.
        EXPECT_EQ(keys,
                  (std::vector<std::string>{"code", "days", "kind", "member", "since", "title"}));
    }
}

TEST_F(Overdue, GivesCsvWithOneRowEach) {
    const CliRun run = runMerlanto(folder.path(), {"overdue", "--format", "csv", "--days", "2"});
    EXPECT_EQ(run.status, 0) << run.err;
    // Rows end in CR LF, and the game leaves its three member fields empty instead of dropping
    // them, so each row keeps the header's eight columns.
    EXPECT_EQ(run.out,
              "kind,code,title,since,days,member_code,member_name,member_phone\r\n"
              "movie,7,Titanic," +
                  titanicSince +
                  ",12,15,Ana López,915550015\r\n"
                  "game,3,Tetris," +
                  tetrisSince + ",3,,,\r\n");
    const CliRun all = runMerlanto(folder.path(), {"overdue", "--format", "csv"});
    // Quotes inside a field are doubled and the field is quoted. The empty fields around 99 are
    // the unknown time and days before it, and the missing member's name and phone after it.
    EXPECT_NE(all.out.find("movie,8,\"El año, \"\"final\"\"\",,,99,,\r\n"), std::string::npos)
        << all.out;
}

TEST_F(Overdue, ABrokenHistoryLineIsToldAndTheListStillPrinted) {
    // The old text is read in full before the file is written again. The fixture's three entries
    // come first, so the bad line is number 4 in the message.
    writeText(folder.path() / "merlanto.log", fileText(folder.path() / "merlanto.log") + "{oops\n");
    const CliRun run = runMerlanto(folder.path(), {"overdue", "--days", "3"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "merlanto.log:4: not a history entry (a JSON object)\n");
    EXPECT_NE(run.out.find("Titanic"), std::string::npos);
}

// A title or a name holding terminal commands (clear the screen, set the window's title) shows
// them as their glyphs, in the table and in the CSV, and ends no output early.
TEST(OverdueText, ShowsControlCharactersOfStoredTextsAsGlyphs) {
    TestFolder folder;
    // Holds the bytes 0x1b (twice) and 0x07, which code page 437 draws as ← and •. The same text
    // serves as title and as member name, so both columns are covered.
    const std::string hostile = "Mal\x1b[2J\x1b]0;x\x07";
    writeRecords<MovieRecord>(MOVIES_FILE, {rentedTo(movie({.code = 5, .title = hostile}), 15)});
    writeRecords<MemberRecord>(MEMBERS_FILE, {member({.name = hostile, .code = 15})});
    for (const std::string format : {"text", "csv"}) {
        const CliRun run = runMerlanto(folder.path(), {"overdue", "--format", format});
        EXPECT_EQ(run.status, 0) << run.err;
        // Searching for single bytes is enough: in UTF-8 the glyphs are made of bytes from 0x80
        // up, so they can't be mistaken for the control characters.
        EXPECT_EQ(run.out.find('\x1b'), std::string::npos) << format;
        EXPECT_EQ(run.out.find('\x07'), std::string::npos) << format;
        EXPECT_NE(run.out.find("Mal←[2J←]0;x•"), std::string::npos) << format << ": " << run.out;
    }
    // The JSON holds the stored bytes as code page 437 text, as the export writes them.
    const CliRun json = runMerlanto(folder.path(), {"overdue", "--format", "json"});
    EXPECT_EQ(nlohmann::json::parse(json.out)[0]["title"], "Mal←[2J←]0;x•");
}

TEST(OverdueElsewhere, RunsOnTheFolderGivenAndOnAnEmptyOne) {
    TestFolder folder;
    std::filesystem::create_directory("tienda");
    const CliRun run = runMerlanto(folder.path(), {"overdue", "-C", "tienda"});
    EXPECT_EQ(run.status, 0) << run.err;
    // A folder without record files counts as a shop with nothing out, not as an error. In JSON
    // that is an empty list, so a reader of it still gets valid JSON. A folder that doesn't exist
    // gives status 2.
    EXPECT_EQ(run.out, "nothing is rented out\n");
    EXPECT_EQ(runMerlanto(folder.path(), {"overdue", "--format", "json", "-C", "tienda"}).out,
              "[]\n");
    // Nothing was created there.
    EXPECT_TRUE(filesIn(folder.path() / "tienda").empty());
    EXPECT_EQ(runMerlanto(folder.path(), {"overdue", "-C", "nowhere"}).status, 2);
    EXPECT_EQ(runMerlanto(folder.path(), {"overdue", "--format", "xml"}).status, 2);
}

}  // namespace
}  // namespace merlanto::test

namespace merlanto::test {
namespace {

// The README's way of removing a record: export, delete its row, import into an empty folder and
// copy the new file back. The records after it move up one place; each keeps its own rental.
TEST(OverdueAfterARecordIsRemoved, ShowsEachRecordItsOwnRental) {
    TestFolder folder;
    const MovieRecord first = movie({.code = 21, .title = "Primera"});
    const MovieRecord second = movie({.code = 22, .title = "Segunda"});
    const MovieRecord third = movie({.code = 23, .title = "Tercera"});
    writeRecords<MovieRecord>(MOVIES_FILE, {first, rentedTo(second, 15), rentedTo(third, 15)});
    writeRecords<MemberRecord>(MEMBERS_FILE, {member({.name = "Ana", .code = 15})});
    const std::string firstSince = ago(9, 0);
    const std::string secondSince = ago(5, 0);
    const std::string thirdSince = ago(2, 0);
    ShopHistory history;
    // These positions belong to the file before the removal. Afterwards code 22 sits at 0 and code
    // 23 at 1, where the history holds the rental of 22. Going by position alone would show 23 as
    // out for 5 days instead of 2, so the code has to match as well.
    history.rewrite(firstSince, "rental", MOVIES_FILE, 0, first, rentedTo(first, 15));
    history.rewrite(ago(8, 0), "return", MOVIES_FILE, 0, rentedTo(first, 15), first);
    history.rewrite(secondSince, "rental", MOVIES_FILE, 1, second, rentedTo(second, 15));
    history.rewrite(thirdSince, "rental", MOVIES_FILE, 2, third, rentedTo(third, 15));
    history.write();

    // The comma in the sed pattern limits it to code 21 and spares codes such as 210. The import's
    // ../movies.csv is taken from the folder given with -C, so it is the edited
    // arreglo/movies.csv. The history is left as it was.
    const CliRun removal = runScript(
        folder.path(),
        "set -e; mkdir -p arreglo/nuevo; \"$MERLANTO\" export --output arreglo >/dev/null; "
        "sed -i '/^21,/d' arreglo/movies.csv; "
        "\"$MERLANTO\" import -C arreglo/nuevo movies ../movies.csv >/dev/null; "
        "cp arreglo/nuevo/nuevas.mto nuevas.mto");
    ASSERT_EQ(removal.status, 0) << removal.err;
    // Makes sure the copied file is the one the records are read from before the listing is
    // judged.
    ASSERT_EQ(readRecords<MovieRecord>(MOVIES_FILE).size(), 2u);

    const CliRun run = runMerlanto(folder.path(), {"overdue", "--format", "csv"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "kind,code,title,since,days,member_code,member_name,member_phone\r\n"
              "movie,22,Segunda," +
                  secondSince +
                  ",5,15,Ana,915550015\r\n"
                  "movie,23,Tercera," +
                  thirdSince + ",2,15,Ana,915550015\r\n");
}

// A record whose latest rental in the history is for another code (its code was changed while
// it was out, say) has no known rental: its time is unknown, never another record's.
TEST(OverdueOfARecordWhoseRentalIsAnothersCode, IsUnknown) {
    TestFolder folder;
    const MovieRecord before = movie({.code = 30, .title = "Antes"});
    MovieRecord now = rentedTo(before, 15);
    // The record keeps position 0, its title and its member, so the code alone (31 against 30 in
    // the history) tells the two apart.
    now.code = 31;
    writeRecords<MovieRecord>(MOVIES_FILE, {now});
    ShopHistory history;
    history.rewrite(ago(4, 0), "rental", MOVIES_FILE, 0, before, rentedTo(before, 15));
    history.write();
    const CliRun run = runMerlanto(folder.path(), {"overdue", "--format", "csv"});
    EXPECT_EQ(run.status, 0) << run.err;
    // The member's code comes from the record, so it is shown though no member file was written,
    // with the name and phone left empty.
    EXPECT_EQ(run.out,
              "kind,code,title,since,days,member_code,member_name,member_phone\r\n"
              "movie,31,Antes,,,15,,\r\n");
}

}  // namespace
}  // namespace merlanto::test
