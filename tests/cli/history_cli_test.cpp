// merlanto history through the built program, on a history written by the counter's own file
// steps: every entry readably, and the entries of one movie, game or member.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "cli_run.h"
#include "shop_fixtures.h"
#include "store/file_steps.h"
#include "store/history_log.h"
#include "store/records.h"
#include "support/test_folder.h"

namespace merlanto::test {
namespace {

// The printed lines without their time, which the test cannot know.
std::vector<std::string> untimed(const std::string& out) {
    std::vector<std::string> lines;
    // An ISO 8601 local time with its offset from UTC, such as 2026-03-01T00:00:00+01:00, and the
    // two spaces that set it apart from the action.
    const std::regex stamp(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d  )");
    std::size_t from = 0;
    while (from < out.size()) {
        const std::size_t end = out.find('\n', from);
        const std::string line = out.substr(from, end - from);
        from = end + 1;
        // The time is checked for its form before it is dropped. A line without one fails here but
        // is kept unchanged, so it also shows in the caller's comparison.
        EXPECT_TRUE(std::regex_search(line, stamp)) << line;
        lines.push_back(std::regex_replace(line, stamp, ""));
    }
    return lines;
}

// A shop whose history has eight entries: a member, two movies, a game, then a rental and a return
// of movie 7, a rental of movie 8 and a rental of the game. The fixture never writes the history
// itself; the entries come from the store's functions as they change the record files. Tests rely
// on this number and order.
class History : public testing::Test {
  protected:
    void SetUp() override {
        for (const std::string_view file : {MOVIES_FILE, GAMES_FILE, MEMBERS_FILE}) {
            // Creating the empty files makes no history entry: the first one expected below is the
            // new member.
            openOrCreate(file, 1);
        }
        member = shopMember(15, "Ana");
        appendRecord(MEMBERS_FILE, member);
        movie = shopMovie(7, "Titanic", "Disponible");
        appendRecord(MOVIES_FILE, movie);
        // The same buffer is filled again for the second movie, which becomes record 1 of the
        // file.
        movie = shopMovie(8, "Alien", "Disponible");
        appendRecord(MOVIES_FILE, movie);
        game = shopGame(3, "Tetris", "Disponible");
        appendRecord(GAMES_FILE, game);
        // The return gives the renter's code again, and the history line names that member. Member
        // 16 has no record in the members file; the history still shows the code as it was given.
        setStatus(7, MOVIE_RENTED, 15);
        setStatus(7, MOVIE_AVAILABLE, 15);
        setStatus(8, MOVIE_RENTED, 16);
        // The file has one game, so the first record scanned is the right one and no code is
        // compared. The scan has read it into the buffer; the change is made there and written
        // back to the same place.
        scanRecords(GAMES_FILE, game, [this](GameScan& scan) {
            game.status.assign(GAME_RENTED);
            EXPECT_TRUE(scan.rewriteInPlace());
            return ScanStep::stop;
        });
    }
    // The record buffer of each kind, as a command has it.
    MovieRecord movie;
    GameRecord game;
    MemberRecord member;

    // Rents or returns a movie as a command does: the scan reads record after record into the
    // movie buffer until the code matches, then the changed buffer replaces that record. The
    // buffer is shared with the fixture, so it holds this movie afterwards.
    void setStatus(std::int32_t code, std::string_view status, std::int32_t renter) {
        scanRecords(MOVIES_FILE, movie, [&](MovieScan& scan) {
            if (movie.code != code) return ScanStep::next;
            movie.status.assign(status);
            movie.renterCode = renter;
            EXPECT_TRUE(scan.rewriteInPlace());
            return ScanStep::stop;
        });
    }

    TestFolder folder;
};

// The lines come in the order in which the changes were made, across the three record files.
TEST_F(History, PrintsEveryChangeOneALine) {
    const CliRun run = runMerlanto(folder.path(), {"history"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(untimed(run.out),
              (std::vector<std::string>{
                  "new_member  socios.mto record 0  member 15 \"Ana\"",
                  "new_movie  nuevas.mto record 0  movie 7 \"Titanic\"",
                  "new_movie  nuevas.mto record 1  movie 8 \"Alien\"",
                  "new_game  juegos.mto record 0  game 3 \"Tetris\"",
                  "rental  nuevas.mto record 0  movie 7 \"Titanic\" rented to member 15",
                  "return  nuevas.mto record 0  movie 7 \"Titanic\" returned by member 15",
                  "rental  nuevas.mto record 1  movie 8 \"Alien\" rented to member 16",
                  "rental  juegos.mto record 0  game 3 \"Tetris\""}));
}

// The options after "history" and the lines they must leave, without their times.
struct Filter {
    const char* name;
    std::vector<std::string> arguments;
    std::vector<std::string> lines;
};

void PrintTo(const Filter& c, std::ostream* out) {
    *out << c.name;
}

// The parameter comes from WithParamInterface because History is already a testing::Test;
// TestWithParam would bring in that base a second time.
class HistoryFilter : public History, public testing::WithParamInterface<Filter> {};

TEST_P(HistoryFilter, ShowsOnlyTheEntriesOfOneRecord) {
    std::vector<std::string> arguments{"history"};
    arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    const CliRun run = runMerlanto(folder.path(), arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(untimed(run.out), GetParam().lines);
}

// A member's filter gathers entries from two files: the member's own record and the movies rented
// to or returned by that member. The last case asks for movie 3, a code that only a game has, so
// the filters must not mix the kinds; finding nothing is still status 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, HistoryFilter,
    testing::Values(
        Filter{"who_had_movie_7",
               {"--movie", "7"},
               {"new_movie  nuevas.mto record 0  movie 7 \"Titanic\"",
                "rental  nuevas.mto record 0  movie 7 \"Titanic\" rented to member 15",
                "return  nuevas.mto record 0  movie 7 \"Titanic\" returned by member 15"}},
        Filter{"what_member_15_did",
               {"--member", "15"},
               {"new_member  socios.mto record 0  member 15 \"Ana\"",
                "rental  nuevas.mto record 0  movie 7 \"Titanic\" rented to member 15",
                "return  nuevas.mto record 0  movie 7 \"Titanic\" returned by member 15"}},
        Filter{"game_3",
               {"--game", "3"},
               {"new_game  juegos.mto record 0  game 3 \"Tetris\"",
                "rental  juegos.mto record 0  game 3 \"Tetris\""}},
        Filter{"a_code_nobody_has", {"--movie", "3"}, {}}),
    [](const testing::TestParamInfo<Filter>& testCase) {
        return std::string(testCase.param.name);
    });

TEST_F(History, AChangeOfDataNamesTheFieldsThatChanged) {
    // No code is compared, so the change falls on the first record, movie 7. The year is set
    // before the title, yet the line lists the title first: the order printed is not the order of
    // the assignments.
    scanRecords(MOVIES_FILE, movie, [this](MovieScan& scan) {
        movie.year = 2001;
        movie.title.assign("Titanic (copia)");
        EXPECT_TRUE(scan.rewriteInPlace());
        return ScanStep::stop;
    });
    const std::vector<std::string> lines =
        untimed(runMerlanto(folder.path(), {"history", "--movie", "7"}).out);
    // back() on an empty vector is undefined, so the test must stop here if nothing was printed.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(),
              "change  nuevas.mto record 0  movie 7 \"Titanic (copia)\" title: Titanic -> "
              "Titanic (copia), year: 1997 -> 2001");
}

TEST_F(History, ABrokenLineIsNamedAndTheRestStillPrinted) {
    {
        std::ofstream log{std::string(HISTORY_FILE), std::ios::app};
        log << "{\"time\": \"x\", \"action\": tru\n";
    }
    setStatus(8, MOVIE_AVAILABLE, 16);
    const CliRun run = runMerlanto(folder.path(), {"history", "--movie", "8"});
    EXPECT_EQ(run.status, 1);
    // The filter asks for movie 8, but a line that cannot be read cannot be matched with any
    // record, so it is named all the same.
    EXPECT_EQ(run.err, "merlanto.log:9: not a history entry (a JSON object)\n");
    // Movie 8 was added, rented and now returned. The return comes after the broken line, so the
    // reading went on past it.
    EXPECT_EQ(untimed(run.out).size(), 3u) << run.out;
}

// What a full disk leaves: half a line fused with the next entry, and a line cut short at the
// end. Each is named with its number, every other line is printed, with or without a filter.
TEST_F(History, HalfLinesAreNamedAndTheLinesAfterThemStillPrinted) {
    const std::vector<std::string> lines = fileLines(std::string(HISTORY_FILE));
    ASSERT_EQ(lines.size(), 8u);
    std::string damaged;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Line 5 (the rental of movie 7) loses its second half and runs into line 6.
        damaged += i == 4 ? lines[i].substr(0, lines[i].size() / 2) : lines[i] + "\n";
    }
    damaged += lines[4].substr(0, 40);
    writeText(std::string(HISTORY_FILE), damaged);
    const std::string errors =
        "merlanto.log:5: not a history entry (a JSON object)\n"
        "merlanto.log:8: not a history entry (a JSON object)\n";

    const CliRun all = runMerlanto(folder.path(), {"history"});
    EXPECT_EQ(all.status, 1);
    EXPECT_EQ(all.err, errors);
    // The rental and the return of movie 7 were the two lines fused together, so six of the eight
    // entries remain.
    EXPECT_EQ(untimed(all.out),
              (std::vector<std::string>{
                  "new_member  socios.mto record 0  member 15 \"Ana\"",
                  "new_movie  nuevas.mto record 0  movie 7 \"Titanic\"",
                  "new_movie  nuevas.mto record 1  movie 8 \"Alien\"",
                  "new_game  juegos.mto record 0  game 3 \"Tetris\"",
                  "rental  nuevas.mto record 1  movie 8 \"Alien\" rented to member 16",
                  "rental  juegos.mto record 0  game 3 \"Tetris\""}));

    // The damaged lines are reported under each filter as well, and the status stays 1 although
    // entries were found.
    for (const std::vector<std::string>& filter :
         {std::vector<std::string>{"history", "--game", "3"},
          std::vector<std::string>{"history", "--member", "16", "--since", "2000-01-01"}}) {
        const CliRun some = runMerlanto(folder.path(), filter);
        EXPECT_EQ(some.status, 1) << filter[1];
        EXPECT_EQ(some.err, errors) << filter[1];
        EXPECT_FALSE(some.out.empty()) << filter[1];
    }
}

TEST_F(History, ControlCharactersInStoredTextsAreShownNeverSent) {
    scanRecords(MOVIES_FILE, movie, [this](MovieScan& scan) {
        // The title holds an escape sequence that clears a terminal, a bell and a delete
        // character. They must come out as the visible signs ←, • and ⌂.
        movie.title.assign("\x1b[2J\x07Ti\x7f");
        EXPECT_TRUE(scan.rewriteInPlace());
        return ScanStep::stop;
    });
    {
        // A line edited by hand: a terminal title command and a C1 control in its texts.
        std::ofstream log{std::string(HISTORY_FILE), std::ios::app};
        log << R"({"time": "t\u001b]0;x\u0007", "action": "new\u009b1m", "file": "f"})"
            << "\n";
    }
    const CliRun run = runMerlanto(folder.path(), {"history"});
    EXPECT_EQ(run.status, 0) << run.err;
    for (const char c : run.out) {
        // The cast matters where char is signed: the bytes of ← and the other UTF-8 signs would be
        // negative and fail the comparison.
        EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << int(c);
    }
    EXPECT_NE(run.out.find("movie 7 \"←[2J•Ti⌂\" title: Titanic -> ←[2J•Ti⌂"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("t←]0;x•  new\uFFFD1m  f"), std::string::npos) << run.out;
}

// The days of entries written over a month, by hand: the first and the last day asked for are
// kept, and an entry without a date of its own belongs to no day.
TEST(HistoryDays, AreKeptFromTheFirstToTheLastDayAsked) {
    TestFolder folder;
    std::string log;
    // The times lie just outside and just inside both ends of March. The date counts as written:
    // 2026-03-01T00:00:00+01:00 is still February in UTC but must be kept, and the first moment of
    // April, still March in UTC, must not.
    for (const char* time :
         {"2026-02-28T23:59:59+01:00", "2026-03-01T00:00:00+01:00", "2026-03-15T12:00:00-05:00",
          "2026-03-31T23:59:59+01:00", "2026-04-01T00:00:00+01:00", "sometime"}) {
        // The entries differ only in their time, so nothing else can decide which are shown.
        log += std::string("{\"time\":\"") + time +
               "\",\"action\":\"new_game\",\"file\":"
               "\"juegos.mto\",\"record\":0,\"after\":{\"code\":3,\"name\":\"Tetris\"}}\n";
    }
    writeText(std::string(HISTORY_FILE), log);
    // Every entry is about game 3, so adding --game must not change the result; it shows that the
    // filters work together.
    for (const std::vector<std::string>& filter :
         {std::vector<std::string>{"--since", "2026-03-01", "--until", "2026-03-31"},
          std::vector<std::string>{"--game", "3", "--since", "2026-03-01", "--until",
                                   "2026-03-31"}}) {
        std::vector<std::string> arguments{"history"};
        arguments.insert(arguments.end(), filter.begin(), filter.end());
        const CliRun run = runMerlanto(folder.path(), arguments);
        EXPECT_EQ(run.status, 0) << run.err;
        // The times are known here, so whole lines are compared, each time printed as it stands in
        // the log.
        EXPECT_EQ(run.out,
                  "2026-03-01T00:00:00+01:00  new_game  juegos.mto record 0  game 3 \"Tetris\"\n"
                  "2026-03-15T12:00:00-05:00  new_game  juegos.mto record 0  game 3 \"Tetris\"\n"
                  "2026-03-31T23:59:59+01:00  new_game  juegos.mto record 0  game 3 \"Tetris\"\n");
    }
    // Without days all six are shown, the one dated "sometime" included.
    const CliRun all = runMerlanto(folder.path(), {"history", "--game", "3"});
    EXPECT_EQ(std::count(all.out.begin(), all.out.end(), '\n'), 6);
}

TEST(HistoryOfANewShop, IsEmpty) {
    TestFolder folder;
    const CliRun run = runMerlanto(folder.path(), {"history"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    // Reading a history that does not exist yet is no error and does not create the file.
    EXPECT_EQ(filesIn(folder.path()), std::vector<std::string>{});
}

TEST(HistoryOfAnUnreadableLog, SaysWhy) {
    TestFolder folder;
    // A folder under the history's name exists but cannot be read as a file, so unlike a missing
    // history it is an error.
    std::filesystem::create_directory(std::string(HISTORY_FILE));
    const CliRun run = runMerlanto(folder.path(), {"history"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "merlanto: cannot open merlanto.log: is a folder (error 5)\n");
}

}  // namespace
}  // namespace merlanto::test
