/*
 * Tests which lines the writes to the record files add to the history, and how those lines read
 * back. The fixture writes a movie file with movies 7 and 8, so movie 7 is record 0 and movie 8 is
 * record 1. Apart from the deletion of members, no test calls the log itself: the entries come
 * from appendRecord and rewriteInPlace. The files stay for the length of a test, so the order of
 * its writes decides the order and the contents of the expected lines.
 */
#include "store/history_log.h"
#include "store/history_reading.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "base/program_end.h"
#include "store/file_steps.h"
#include "store/records.h"
#include "support/record_fixtures.h"
#include "support/test_folder.h"

namespace merlanto {
namespace {

using Json = nlohmann::json;

std::vector<std::string> historyLines() {
    return test::fileLines(HISTORY_FILE);
}

class History : public testing::Test {
  protected:
    void SetUp() override {
        test::writeFileBytes(MOVIES_FILE,
                             test::joined({test::movieFixture(7), test::movieFixture(8)}));
    }
    // The record buffer of each kind, as a command has it.
    MovieRecord movie;
    GameRecord game;

    // Rents the movie with the code to member 15 as the rental does: a scan and a rewrite.
    void rent(std::int32_t code) {
        // The scan reads a record into movie before it calls back, so the fields compared and
        // changed here are those of the record it stands on. Renting 8 passes over record 0 and
        // rewrites record 1.
        scanRecords(MOVIES_FILE, movie, [&](MovieScan& scan) {
            if (movie.code != code) return ScanStep::next;
            movie.status.assign(MOVIE_RENTED);
            movie.renterCode = 15;
            EXPECT_TRUE(scan.rewriteInPlace());
            return ScanStep::stop;
        });
    }

    test::TestFolder folder;
};

TEST_F(History, ANewRecordWritesOneLineWithItsFieldsAfter) {
    game.name.assign("Tetris");
    game.code = 3;
    game.status.assign(GAME_AVAILABLE);
    openOrCreate(GAMES_FILE, GameRecord::size);
    appendRecord(GAMES_FILE, game);
    appendRecord(GAMES_FILE, game);

    const std::vector<std::string> lines = historyLines();
    // Each append logs a line of its own. The second is the one checked, since its record number 1
    // shows that records are counted from 0.
    ASSERT_EQ(lines.size(), 2u);
    const Json entry = Json::parse(lines[1]);
    // The whole text must match, so the time needs an offset from UTC at its end, as in
    // 2026-03-07T10:15:07+01:00; a Z or fractions of a second would fail.
    EXPECT_TRUE(std::regex_match(entry["time"].get<std::string>(),
                                 std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d)")))
        << entry["time"];
    EXPECT_EQ(entry["action"], "new_game");
    EXPECT_EQ(entry["file"], "juegos.mto");
    EXPECT_EQ(entry["record"], 1);
    EXPECT_TRUE(entry["before"].is_null());
    EXPECT_EQ(entry["after"]["name"], "Tetris");
    EXPECT_EQ(entry["after"]["code"], 3);
}

TEST_F(History, ARentalWritesWhatTheRecordWasAndIsNow) {
    rent(8);
    const std::vector<std::string> lines = historyLines();
    ASSERT_EQ(lines.size(), 1u);
    const Json entry = Json::parse(lines[0]);
    EXPECT_EQ(entry["action"], "rental");
    EXPECT_EQ(entry["file"], "nuevas.mto");
    EXPECT_EQ(entry["record"], 1);
    // rent() changes the status and the renter code, so these differ between before and after. The
    // title below shows that after holds unchanged fields too.
    EXPECT_EQ(entry["before"]["status"], "Disponible");
    EXPECT_EQ(entry["before"]["renterCode"], -70000);
    EXPECT_EQ(entry["after"]["status"], "Alquilada");
    EXPECT_EQ(entry["after"]["renterCode"], 15);
    EXPECT_EQ(entry["after"]["title"], "El título");
}

TEST_F(History, TheKindOfRewriteFollowsTheStatus) {
    rent(7);
    // Back again, then a plain data change.
    for (const auto& change :
         {std::pair{MOVIE_AVAILABLE, 1994}, std::pair{MOVIE_AVAILABLE, 2001}}) {
        // Each pass stops at the first record, movie 7. On the first the status goes from rented
        // to available, which is logged as a return although the year is set too. On the second
        // the status stays as it is and the year goes from 1994 to 2001, which is a change.
        scanRecords(MOVIES_FILE, movie, [&](MovieScan& scan) {
            movie.status.assign(change.first);
            movie.year = change.second;
            EXPECT_TRUE(scan.rewriteInPlace());
            return ScanStep::stop;
        });
    }
    const std::vector<std::string> lines = historyLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(Json::parse(lines[0])["action"], "rental");
    EXPECT_EQ(Json::parse(lines[1])["action"], "return");
    EXPECT_EQ(Json::parse(lines[2])["action"], "change");
    EXPECT_EQ(Json::parse(lines[2])["before"]["year"], 1994);
    EXPECT_EQ(Json::parse(lines[2])["after"]["year"], 2001);
}

TEST_F(History, AHistoryThatCannotBeOpenedIsTheStopBeforeTheRecordIsWritten) {
    // A directory under the history's name makes opening the file fail. The error must come before
    // the movie is rewritten, so the movie file's bytes are kept here for comparison.
    std::filesystem::create_directory(std::string(HISTORY_FILE));
    const test::Bytes before = test::readFileBytes(MOVIES_FILE);
    try {
        rent(7);
        FAIL() << "no stop";
    } catch (const RuntimeError& error) {
        EXPECT_EQ(error.number, 5);
        EXPECT_EQ(error.place, "open merlanto.log");
    }
    // No rental the history does not tell of.
    EXPECT_EQ(test::readFileBytes(MOVIES_FILE), before);
}

TEST_F(History, ALineACrashCutShortIsEndedBeforeTheNextEntry) {
    const std::string cut = R"({"time":"2026-01-01T10:00:00+01:00","action":"ren)";
    {
        // No line end follows the cut text, so the next entry has to add one first. Without it the
        // first rental would be fused with the cut text and could not be parsed.
        std::ofstream file(std::string(HISTORY_FILE), std::ios::binary);
        file << cut;
    }
    rent(7);
    rent(8);
    const std::vector<std::string> lines = historyLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], cut);
    EXPECT_EQ(Json::parse(lines[1])["record"], 0);
    EXPECT_EQ(Json::parse(lines[2])["record"], 1);
}

TEST_F(History, DeletingAllMembersIsOneLine) {
    openOrCreate(MEMBERS_FILE, MemberRecord::size);
    logMembersDeleted();
    const std::vector<std::string> lines = historyLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(Json::parse(lines[0])["action"], "delete_members");
    EXPECT_EQ(Json::parse(lines[0])["file"], "socios.mto");
}

TEST_F(History, ReadingGivesEachEntryAndNamesEachBrokenLine) {
    rent(7);
    {
        std::ofstream file(std::string(HISTORY_FILE), std::ios::app);
        file << "{not json\n\n[1,2]\n" << std::string(std::size_t{2} * 1024 * 1024, 'x') << "\n";
    }
    rent(8);
    std::vector<std::string> seen;
    readHistory(
        [&](std::int64_t line, const HistoryEntry& entry) {
            seen.push_back(std::to_string(line) + " " + entry.actionName + " record " +
                           entry.record + ": " + entry.summary);
        },
        [&](std::int64_t line, const std::string& why) {
            seen.push_back(std::to_string(line) + " " + why);
        });
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "1 rental record 0: movie 7 \"El título\" rented to member 15",
                        "2 not a history entry (a JSON object)",
                        "4 not a history entry (a JSON object)", "5 longer than 1048576 bytes",
                        "6 rental record 1: movie 8 \"El título\" rented to member 15"}));
}

TEST_F(History, NoHistoryFileHasNoEntries) {
    int calls = 0;
    // One counter serves both callbacks, so 0 means that neither an entry nor a problem was told.
    // Reading must not create the file either.
    readHistory([&](std::int64_t, const HistoryEntry&) { ++calls; },
                [&](std::int64_t, const std::string&) { ++calls; });
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(std::filesystem::exists(std::string(HISTORY_FILE)));
}

}  // namespace
}  // namespace merlanto
