// The scan that looks at a record's code before it decodes the rest: it acts on the same records
// as a scan that decodes each one, and leaves the buffer as that scan does (the last record
// read), also when the file's read blocks end between records or the file ends in a fragment.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/file_steps.h"
#include "support/record_builders.h"
#include "support/record_files.h"
#include "support/test_folder.h"

namespace merlanto {
namespace {

// Movies with codes 1..count, every text filled so that a buffer left with another record's
// bytes shows.
std::vector<MovieRecord> numberedMovies(int count) {
    std::vector<MovieRecord> movies;
    for (int i = 1; i <= count; ++i) {
        const std::string title = "Pelicula " + std::to_string(i);
        MovieRecord movie = test::movie({.code = i % 7 == 0 ? 7 : 1000 + i, .title = title});
        movies.push_back(movie);
    }
    return movies;
}

struct Seen {
    std::vector<std::string> titles;
    MovieRecord::Bytes bufferAfter{};
    std::int64_t recordsRead = 0;
};

// The search as the counter made it before: every record decoded, the code compared after.
Seen decodingEach(std::int32_t code) {
    Seen seen;
    MovieRecord buffer{};
    seen.recordsRead = scanRecords(MOVIES_FILE, buffer, [&](MovieScan&) {
        if (buffer.code == code) seen.titles.push_back(buffer.title.str());
        return ScanStep::next;
    });
    seen.bufferAfter = buffer.encode();
    return seen;
}

Seen lookingAtTheCodeFirst(std::int32_t code) {
    Seen seen;
    MovieRecord buffer{};
    seen.recordsRead = scanRecordsWhere(MOVIES_FILE, buffer, movieCodeIs(code), [&](MovieScan&) {
        seen.titles.push_back(buffer.title.str());
        return ScanStep::next;
    });
    seen.bufferAfter = buffer.encode();
    return seen;
}

class ScanWhere : public testing::TestWithParam<int> {
  protected:
    test::TestFolder folder;
};

// 366 movies fill one 512 kB read block: files end before, at and after a block's end.
TEST_P(ScanWhere, ActsOnTheSameRecordsAndLeavesTheBufferAsAScanThatDecodesEach) {
    const std::vector<MovieRecord> movies = numberedMovies(GetParam());
    for (const bool fragment : {false, true}) {
        std::vector<std::uint8_t> bytes = test::bytesOf(movies);
        if (fragment) bytes.resize(bytes.size() + 700, 0x41);
        test::writeFileBytes(MOVIES_FILE, bytes);
        for (const std::int32_t code : {7, 1000 + GetParam(), 1001, 99}) {
            const Seen expected = decodingEach(code);
            const Seen seen = lookingAtTheCodeFirst(code);
            EXPECT_EQ(seen.titles, expected.titles) << "code " << code;
            EXPECT_EQ(seen.bufferAfter, expected.bufferAfter) << "code " << code;
            EXPECT_EQ(seen.bufferAfter, movies.back().encode()) << "code " << code;
            EXPECT_EQ(seen.recordsRead, GetParam());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(FileSizes, ScanWhere, testing::Values(1, 365, 366, 367, 732, 733, 1000),
                         [](const testing::TestParamInfo<int>& testCase) {
                             return std::to_string(testCase.param) + "_movies";
                         });

class ScanWhereSteps : public testing::Test {
  protected:
    test::TestFolder folder;
};

TEST_F(ScanWhereSteps, AStopLeavesTheWantedRecordWholeInTheBuffer) {
    const std::vector<MovieRecord> movies = numberedMovies(1000);
    test::writeRecords(MOVIES_FILE, movies);
    MovieRecord buffer{};
    scanRecordsWhere(MOVIES_FILE, buffer, movieCodeIs(1500),
                     [](MovieScan&) { return ScanStep::stop; });
    EXPECT_EQ(buffer.encode(), movies[499].encode());
}

TEST_F(ScanWhereSteps, TheWantedRecordIsRewrittenInPlaceAsWithEveryScan) {
    const std::vector<MovieRecord> movies = numberedMovies(800);
    test::writeRecords(MOVIES_FILE, movies);
    MovieRecord buffer{};
    scanRecordsWhere(MOVIES_FILE, buffer, movieCodeIs(1400), [&](MovieScan& scan) {
        buffer.status.assign(MOVIE_RENTED);
        EXPECT_TRUE(scan.rewriteInPlace());
        return ScanStep::stop;
    });
    std::vector<MovieRecord> expected = movies;
    expected[399].status.assign(MOVIE_RENTED);
    EXPECT_EQ(test::readFileBytes(MOVIES_FILE), test::bytesOf(expected));
}

TEST_F(ScanWhereSteps, AnEmptyFileLeavesTheBufferAsItWas) {
    test::writeFileBytes(MOVIES_FILE, {});
    MovieRecord buffer = numberedMovies(3)[2];
    const MovieRecord::Bytes before = buffer.encode();
    EXPECT_EQ(scanRecordsWhere(MOVIES_FILE, buffer, movieCodeIs(7),
                               [](MovieScan&) { return ScanStep::next; }),
              0);
    EXPECT_EQ(buffer.encode(), before);
}

}  // namespace
}  // namespace merlanto
