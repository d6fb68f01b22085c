#include "store/record_batch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "base/program_end.h"
#include "store/file_steps.h"
#include "store/records.h"
#include "support/record_builders.h"
#include "support/record_fixtures.h"
#include "support/test_folder.h"

namespace merlanto {
namespace {

GameRecord numberedGame(std::int16_t code) {
    return test::game({.name = "Juego " + std::to_string(code), .code = code});
}

std::vector<std::int16_t> gameCodesInFile() {
    std::vector<std::int16_t> codes;
    GameRecord buffer{};
    scanRecords(GAMES_FILE, buffer, [&](GameScan&) {
        codes.push_back(buffer.code);
        return ScanStep::next;
    });
    return codes;
}

// A batch of `count` games numbered from 100, large enough to take several write blocks.
auto gamesFrom100(int count) {
    return [count, next = 0](GameRecord& record) mutable {
        if (next == count) return false;
        record = numberedGame(static_cast<std::int16_t>(100 + next++));
        return true;
    };
}

class Batch : public testing::Test {
  protected:
    // The record buffer of each kind, as a command has it.
    GameRecord game;
    test::TestFolder folder;
};

TEST_F(Batch, AppendsAfterTheWholeRecordsOverATornFragment) {
    test::Bytes bytes = test::joined({test::gameFixture(1), test::gameFixture(2)});
    bytes.resize(bytes.size() + 100, 0xAB);
    test::writeFileBytes(GAMES_FILE, bytes);

    const AppendedBatch batch = appendBatch<GameRecord>(GAMES_FILE, gamesFrom100(10000));
    EXPECT_EQ(batch.firstRecord, 2);
    EXPECT_EQ(batch.records, 10000);
    EXPECT_EQ(std::filesystem::file_size(GAMES_FILE), 10002u * GameRecord::size);
    const std::vector<std::int16_t> codes = gameCodesInFile();
    ASSERT_EQ(codes.size(), 10002u);
    EXPECT_EQ(codes[1], 2);
    EXPECT_EQ(codes[2], 100);
    EXPECT_EQ(codes.back(), 100 + 9999);
}

TEST_F(Batch, AnEmptyBatchLeavesTheFileAsItWas) {
    test::writeFileBytes(GAMES_FILE, test::gameFixture(1));
    EXPECT_EQ(appendBatch<GameRecord>(GAMES_FILE, gamesFrom100(0)).records, 0);
    EXPECT_EQ(test::readFileBytes(GAMES_FILE), test::gameFixture(1));
}

TEST_F(Batch, AFailureHalfWayCutsTheFileBackToWhatItHad) {
    const test::Bytes before = test::joined({test::gameFixture(1), test::gameFixture(2)});
    test::writeFileBytes(GAMES_FILE, before);
    int given = 0;
    // Past the first write blocks, the source fails as a CSV changed under the import would.
    EXPECT_THROW(appendBatch<GameRecord>(GAMES_FILE,
                                         [&](GameRecord& record) {
                                             if (++given > 12000) {
                                                 throw RuntimeError{162, "read games.csv"};
                                             }
                                             record = numberedGame(7);
                                             return true;
                                         }),
                 RuntimeError);
    EXPECT_EQ(test::readFileBytes(GAMES_FILE), before);
}

TEST_F(Batch, ABatchCutShortByACrashLeavesOnlyWholeRecordsToTheCounter) {
    test::writeFileBytes(GAMES_FILE, test::gameFixture(1));
    appendBatch<GameRecord>(GAMES_FILE, gamesFrom100(50));
    // A power cut in the middle of the batch's write leaves part of a record at the end.
    std::filesystem::resize_file(GAMES_FILE, 1 * GameRecord::size + 20 * GameRecord::size + 77);

    // The counter's scan sees the old record and the new ones that are whole, none torn ...
    std::vector<std::int16_t> expected{1};
    for (int i = 0; i < 20; ++i)
        expected.push_back(static_cast<std::int16_t>(100 + i));
    EXPECT_EQ(gameCodesInFile(), expected);
    // ... and the counter's next new game goes over the torn part.
    game = numberedGame(9);
    appendRecord(GAMES_FILE, game);
    EXPECT_EQ(std::filesystem::file_size(GAMES_FILE), 22u * GameRecord::size);
    EXPECT_EQ(gameCodesInFile().back(), 9);
}

}  // namespace
}  // namespace merlanto
