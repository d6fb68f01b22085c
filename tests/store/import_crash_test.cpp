// An import in a real second process: killed between its write blocks, it leaves the file as it
// was once the file is next written (and hidden until then); while it runs, a counter's append
// and a second import wait for it and go after its records, which stay in one piece.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "e2e/process_watch.h"
#include "store/file_steps.h"
#include "store/import_journal.h"
#include "store/record_batch.h"
#include "store/record_repair.h"
#include "store/records.h"
#include "support/record_files.h"
#include "support/record_fixtures.h"
#include "support/test_folder.h"

namespace merlanto {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

// The batch's write block, in games.
constexpr int gamesPerBlock = (1024 * 1024) / static_cast<int>(GameRecord::size);

GameRecord game(int code) {
    GameRecord record{};
    record.code = static_cast<std::int16_t>(code);
    record.name.assign("Juego " + std::to_string(code));
    record.status.assign(GAME_AVAILABLE);
    return record;
}

std::vector<int> gameCodes() {
    std::vector<int> codes;
    GameRecord buffer{};
    scanRecords(GAMES_FILE, buffer, [&](GameScan&) {
        codes.push_back(buffer.code);
        return ScanStep::next;
    });
    return codes;
}

// Games numbered from `first`; before handing out game number `at` (counted from 0) the
// process calls `when`.
auto gamesFrom(int first, int count, int at, const std::function<void()>& when) {
    return [=, next = 0](GameRecord& record) mutable {
        if (next == at) when();
        if (next == count) return false;
        record = game(first + next++);
        return true;
    };
}

pid_t inChild(const std::function<void()>& step) {
    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork");
    if (child == 0) {
        try {
            step();
        } catch (...) {
            ::_exit(3);
        }
        ::_exit(0);
    }
    return child;
}

int statusOf(pid_t child) {
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

struct KillPoint {
    const char* name;
    int games;   // in the whole batch
    int killAt;  // the game before which the import is killed
    bool tornBefore;
};

void PrintTo(const KillPoint& c, std::ostream* out) {
    *out << c.name;
}

class ImportKilled : public testing::TestWithParam<KillPoint> {
  protected:
    // The record buffer of each kind, as a command has it.
    GameRecord game;
    test::TestFolder folder;
};

TEST_P(ImportKilled, LeavesTheFileAsItWasOnceItIsNextWritten) {
    const KillPoint& c = GetParam();
    Bytes before = test::joined({test::gameFixture(1), test::gameFixture(2)});
    if (c.tornBefore) before.resize(before.size() + 100, 0xAB);
    test::writeFileBytes(GAMES_FILE, before);

    const pid_t import = inChild([&] {
        appendBatch<GameRecord>(
            GAMES_FILE, gamesFrom(100, c.games, c.killAt, [] { ::kill(::getpid(), SIGKILL); }));
    });
    const int status = statusOf(import);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    // Killed with blocks of the batch on the disk: the note stands beside them.
    const auto written =
        static_cast<std::uintmax_t>(c.killAt / gamesPerBlock * gamesPerBlock) * GameRecord::size;
    EXPECT_EQ(fs::file_size(GAMES_FILE),
              2 * GameRecord::size + written + (c.tornBefore && written == 0 ? 100 : 0));
    EXPECT_EQ(fs::exists(importNoteName(GAMES_FILE)), written > 0);

    // The counter sees the two games it had and nothing of the batch ...
    EXPECT_EQ(gameCodes(), (std::vector<int>{1, 2}));
    // ... and its next write (a game written back unchanged) puts back every byte of before.
    game.decode(std::span<const std::uint8_t, GameRecord::size>(test::gameFixture(1).data(),
                                                                GameRecord::size));
    scanRecords(GAMES_FILE, game, [](GameScan& scan) {
        if (!scan.rewriteInPlace()) throw std::runtime_error("changed at another counter");
        return ScanStep::stop;
    });
    EXPECT_EQ(test::readFileBytes(GAMES_FILE), before);
    EXPECT_FALSE(fs::exists(importNoteName(GAMES_FILE)));
}

INSTANTIATE_TEST_SUITE_P(
    Points, ImportKilled,
    testing::Values(
        KillPoint{"BeforeTheFirstBlock", 3 * gamesPerBlock, gamesPerBlock - 1, false},
        KillPoint{"AfterTheFirstBlock", 3 * gamesPerBlock, gamesPerBlock, false},
        KillPoint{"AfterTwoBlocksAndSomeMore", 3 * gamesPerBlock, 2 * gamesPerBlock + 17, false},
        KillPoint{"BeforeTheLastShortBlock", 2 * gamesPerBlock + 5, 2 * gamesPerBlock + 5, false},
        KillPoint{"OverATornWriteAfterTheFirstBlock", 3 * gamesPerBlock, gamesPerBlock, true},
        KillPoint{"OverATornWriteBeforeAnyBlock", 3 * gamesPerBlock, 10, true}),
    [](const testing::TestParamInfo<KillPoint>& testCase) { return testCase.param.name; });

TEST(ImportFinished, IsAllThereAndNoNoteStays) {
    test::TestFolder folder;
    test::writeFileBytes(GAMES_FILE, test::gameFixture(1));
    const pid_t import = inChild([] {
        appendBatch<GameRecord>(GAMES_FILE, gamesFrom(100, 3 * gamesPerBlock + 1, -1, [] {}));
    });
    const int status = statusOf(import);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::vector<int> codes = gameCodes();
    ASSERT_EQ(codes.size(), 3u * gamesPerBlock + 2);
    for (int i = 0; i <= 3 * gamesPerBlock; ++i)
        ASSERT_EQ(codes[static_cast<std::size_t>(i) + 1], 100 + i);
    EXPECT_FALSE(fs::exists(importNoteName(GAMES_FILE)));
}

// A pipe the import waits on half-way, and one it tells on that it got there.
class Halfway {
  public:
    Halfway() {
        if (::pipe(reached_) != 0 || ::pipe(release_) != 0) throw std::runtime_error("pipe");
    }
    // In the import.
    void waitThere() {
        const char reached = 'r';
        [[maybe_unused]] const ssize_t told = ::write(reached_[1], &reached, 1);
        char released = 0;
        [[maybe_unused]] const ssize_t waited = ::read(release_[0], &released, 1);
    }
    // In the test.
    void awaitImport() {
        char reached = 0;
        if (::read(reached_[0], &reached, 1) != 1) throw std::runtime_error("import gone");
    }
    void release() {
        const char go = 'g';
        [[maybe_unused]] const ssize_t told = ::write(release_[1], &go, 1);
    }

  private:
    int reached_[2];
    int release_[2];
};

// Whether the child comes to sleep waiting for a record lock (rather than ending, or running on
// without one).
bool waitsForALock(pid_t child) {
    const test::ProcessHandle process(child);
    test::eventually([&] { return test::waitsForRecordLock(child) || process.ended(); },
                     std::chrono::seconds(10));
    return test::waitsForRecordLock(child);
}

TEST(ImportRunning, ACounterAppendAndASecondImportWaitAndGoAfterIt) {
    test::TestFolder folder;
    test::writeFileBytes(GAMES_FILE, test::gameFixture(1));
    Halfway halfway;
    const int games = 2 * gamesPerBlock + 10;
    const pid_t first = inChild([&] {
        appendBatch<GameRecord>(
            GAMES_FILE, gamesFrom(100, games, gamesPerBlock + 3, [&] { halfway.waitThere(); }));
    });
    halfway.awaitImport();
    const Bytes noteOfFirst = test::readFileBytes(importNoteName(GAMES_FILE));

    const pid_t counter = inChild([] {
        GameRecord newGame = game(9);
        appendRecord(GAMES_FILE, newGame);
    });
    const pid_t second =
        inChild([] { appendBatch<GameRecord>(GAMES_FILE, gamesFrom(20'000, 5, -1, [] {})); });
    // Both wait for the first import's lock, and neither touches its note.
    EXPECT_TRUE(waitsForALock(counter));
    EXPECT_TRUE(waitsForALock(second));
    EXPECT_EQ(test::readFileBytes(importNoteName(GAMES_FILE)), noteOfFirst);
    EXPECT_EQ(fs::file_size(GAMES_FILE), (1u + gamesPerBlock) * GameRecord::size);

    halfway.release();
    for (const pid_t child : {first, counter, second}) {
        const int status = statusOf(child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const std::vector<int> codes = gameCodes();
    ASSERT_EQ(codes.size(), 1u + games + 1 + 5);
    EXPECT_EQ(fs::file_size(GAMES_FILE), codes.size() * GameRecord::size);
    EXPECT_EQ(codes[0], 1);
    for (int i = 0; i < games; ++i)
        ASSERT_EQ(codes[1 + static_cast<std::size_t>(i)], 100 + i)
            << "the first import in one piece";
    // Then the counter's game and the second import, in the order they got the lock.
    std::vector<int> after(codes.begin() + 1 + games, codes.end());
    const std::vector<int> secondImport = {20'000, 20'001, 20'002, 20'003, 20'004};
    std::vector<int> counterFirst = {9};
    counterFirst.insert(counterFirst.end(), secondImport.begin(), secondImport.end());
    std::vector<int> importFirst = secondImport;
    importFirst.push_back(9);
    EXPECT_TRUE(after == counterFirst || after == importFirst);
    EXPECT_FALSE(fs::exists(importNoteName(GAMES_FILE)));
}

TEST(ImportRunning, ARepairWaitsForItAndFindsNothingToCut) {
    test::TestFolder folder;
    test::writeFileBytes(GAMES_FILE, test::gameFixture(1));
    Halfway halfway;
    const pid_t import = inChild([&] {
        appendBatch<GameRecord>(GAMES_FILE, gamesFrom(100, gamesPerBlock + 10, gamesPerBlock + 3,
                                                      [&] { halfway.waitThere(); }));
    });
    halfway.awaitImport();
    const pid_t repair = inChild([] {
        if (repairRecordFile(GAMES_FILE, GameRecord::size, "juegos.mto.bak").changed()) {
            throw std::runtime_error("the repair cut the running import");
        }
    });
    // The repair must not take the running import's note for that of one that died.
    EXPECT_TRUE(waitsForALock(repair));
    halfway.release();
    for (const pid_t child : {import, repair}) {
        const int status = statusOf(child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(gameCodes().size(), 1u + gamesPerBlock + 10);
    EXPECT_FALSE(fs::exists("juegos.mto.bak"));
}

}  // namespace
}  // namespace merlanto
