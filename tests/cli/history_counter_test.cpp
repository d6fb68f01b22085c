// The history as the counter writes it: a movie rented through the scripted terminal leaves
// one line that holds the movie as it was and as it is now.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "movies/movie_commands.h"
#include "shop_fixtures.h"
#include "store/file_steps.h"
#include "store/history_log.h"
#include "support/program_run.h"
#include "support/scripted_terminal.h"
#include "support/test_folder.h"

namespace merlanto::test {
namespace {

std::vector<nlohmann::json> historyEntries() {
    std::vector<nlohmann::json> entries;
    for (const std::string& line : fileLines(HISTORY_FILE))
        entries.push_back(nlohmann::json::parse(line));
    return entries;
}

TEST(HistoryAtTheCounter, ARentalWritesOneLineWithTheMovieBeforeAndAfter) {
    TestFolder folder;
    writeSmallShop();
    ScriptedTerminal terminal;
    // Movie 7, yes, member 15, yes, then a key after each notice.
    terminal.line("7").byte('s').line("15").line("s").byte(' ').byte(' ').byte(' ');
    FreshCounter session(terminal);
    EXPECT_EQ(runCommand(session.counter, rentMovie).ending, Ending::returned);

    const std::vector<nlohmann::json> entries = historyEntries();
    ASSERT_EQ(entries.size(), 1u);
    const nlohmann::json& entry = entries[0];
    EXPECT_EQ(entry["action"], "rental");
    EXPECT_EQ(entry["file"], "nuevas.mto");
    EXPECT_EQ(entry["record"], 0);
    EXPECT_EQ(entry["before"]["status"], "Disponible");
    EXPECT_EQ(entry["before"]["renterCode"], 0);
    EXPECT_EQ(entry["after"]["status"], "Alquilada");
    EXPECT_EQ(entry["after"]["renterCode"], 15);
    // Everything else is as it was.
    nlohmann::json before = entry["before"];
    nlohmann::json after = entry["after"];
    before.erase("status");
    before.erase("renterCode");
    after.erase("status");
    after.erase("renterCode");
    EXPECT_EQ(before, after);
    EXPECT_EQ(after["director"], "Niño Ñandú");
}

TEST(HistoryAtTheCounter, ARefusedRentalWritesNothing) {
    TestFolder folder;
    writeSmallShop();
    ScriptedTerminal terminal;
    // Movie 8 is out already.
    terminal.line("8").byte(' ').byte(' ');
    FreshCounter session(terminal);
    runCommand(session.counter, rentMovie);
    EXPECT_TRUE(historyEntries().empty());
}

}  // namespace
}  // namespace merlanto::test
