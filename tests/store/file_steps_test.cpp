/*
 * Exercises the start-up, append, scan and rewrite steps on real record files. A test lays down
 * exact bytes with the record fixtures, runs one or more steps, and then compares the file's
 * bytes, the codes read back or the number of open descriptors. The record buffer is shared state:
 * a scan fills it before calling the callback, and a rewrite or an append writes out what it holds
 * at that moment. File names are relative, so they resolve against the current directory.
 */
#include "store/file_steps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "store/records.h"
#include "support/isolated_run.h"
#include "support/record_fixtures.h"
#include "support/test_folder.h"

namespace merlanto {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

// GoogleTest builds a new fixture object for each test, so no buffer content or file name carries
// over from one test to the next.
class FileSteps : public testing::Test {
  protected:
    // The record buffer of each kind, as a command has it.
    MovieRecord movie;
    GameRecord game;
    MemberRecord member;

    test::TestFolder folder;
};

// Gives the bytes of a members file with one record per code, in the order of the list; duplicates
// are kept. The same remnant goes to each record's fixture.
Bytes members(std::initializer_list<std::int32_t> codes, std::uint8_t remnant = 0xEE) {
    std::vector<Bytes> records;
    for (const std::int32_t code : codes)
        records.push_back(test::memberFixture(code, remnant));
    return test::joined(records);
}

// Reads through scanRecords itself, so a torn tail does not show up in the result. It uses a
// buffer of its own, which leaves the fixture's member as the test set it.
std::vector<std::int32_t> memberCodesInFile() {
    std::vector<std::int32_t> codes;
    MemberRecord member;
    scanRecords(MEMBERS_FILE, member, [&](MemberScan&) {
        codes.push_back(member.code);
        return ScanStep::next;
    });
    return codes;
}

TEST_F(FileSteps, FirstStartCreatesTheThreeFilesEmpty) {
    ensureRecordFiles();
    for (const char* name : {"juegos.mto", "nuevas.mto", "socios.mto"}) {
        // The assertion ends the test here if a file is missing, because file_size would throw on
        // it.
        ASSERT_TRUE(fs::is_regular_file(name)) << name;
        EXPECT_EQ(fs::file_size(name), 0u) << name;
    }
}

TEST_F(FileSteps, LaterStartLeavesExistingFilesByteForByte) {
    // A whole file, a file with a torn last record and a file of foreign length; only the
    // missing members file is created.
    const Bytes movies = test::joined({test::movieFixture(1, 0xEE), test::movieFixture(2, 0xAB)});
    Bytes games = test::joined({test::gameFixture(1, 0xEE)});
    // One whole record plus 17 bytes is not a whole number of records, so a start that trimmed or
    // padded the file would change these bytes.
    games.resize(games.size() + 17, 0x5A);
    test::writeFileBytes("nuevas.mto", movies);
    test::writeFileBytes("juegos.mto", games);

    ensureRecordFiles();
    // The second call finds socios.mto already there, so it takes the path for existing files for
    // all three.
    ensureRecordFiles();

    EXPECT_EQ(test::readFileBytes("nuevas.mto"), movies);
    EXPECT_EQ(test::readFileBytes("juegos.mto"), games);
    EXPECT_EQ(fs::file_size("socios.mto"), 0u);
}

TEST_F(FileSteps, StartUpChecksGamesThenMoviesThenMembers) {
    fs::create_directory("nuevas.mto");  // the movies file can be neither opened nor created

    const std::string outcome = test::outcomeOf([] { ensureRecordFiles(); });

    EXPECT_EQ(outcome, "stop 5 at open nuevas.mto");
    // Games present and members absent place the stop between the two, which pins the order. The
    // files made before the stop are not taken back.
    EXPECT_TRUE(fs::exists("juegos.mto"));
    EXPECT_FALSE(fs::exists("socios.mto"));
}

TEST_F(FileSteps, StartUpLeavesNoFileOpen) {
    const int before = test::openDescriptorCount();
    ensureRecordFiles();
    // The first call creates the files and the second opens existing ones, so both paths are
    // counted.
    ensureRecordFiles();
    EXPECT_EQ(test::openDescriptorCount(), before);
}

struct AppendCase {
    int records;           // whole records in the file before
    std::size_t fragment;  // bytes of a torn record after them
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// AppendCase.
void PrintTo(const AppendCase& file, std::ostream* out) {
    *out << file.records << " records and " << file.fragment << " bytes";
}

class AppendRecord : public FileSteps, public testing::WithParamInterface<AppendCase> {};

TEST_P(AppendRecord, NewRecordBecomesTheLastAndTheFileIsWholeRecords) {
    const auto [count, fragment] = GetParam();
    std::vector<Bytes> records;
    records.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        records.push_back(test::gameFixture(static_cast<std::int16_t>(i), 0xEE));
    // Kept without the fragment, as the base of the expected result. For {3, 1} the file starts at
    // three records and one byte and must end at exactly four records, the torn byte overwritten.
    Bytes before = test::joined(records);
    Bytes withFragment = before;
    withFragment.resize(before.size() + fragment, 0x77);
    test::writeFileBytes("juegos.mto", withFragment);

    const Bytes added = test::gameFixture(500, 0x11);
    // The fixed-length span needs at least GameRecord::size bytes behind it. The 0x11 remnant must
    // survive decoding and appending, since the whole file is compared afterwards.
    game.decode(std::span<const std::uint8_t>(added).first<GameRecord::size>());
    appendRecord(GAMES_FILE, game);

    before.insert(before.end(), added.begin(), added.end());
    EXPECT_EQ(test::readFileBytes("juegos.mto"), before);
}

// Covers an empty file, whole records alone, a fragment with no whole record before it, and the
// shortest and longest fragments a torn record can leave.
INSTANTIATE_TEST_SUITE_P(Files, AppendRecord,
                         testing::Values(AppendCase{0, 0}, AppendCase{3, 0}, AppendCase{0, 100},
                                         AppendCase{3, 1}, AppendCase{3, GameRecord::size - 1}),
                         [](const testing::TestParamInfo<AppendCase>& testCase) {
                             // Test names may hold only letters, digits and underscores and must
                             // differ within the suite: {3, 1} becomes 3_records_1_torn_bytes.
                             return std::to_string(testCase.param.records) + "_records_" +
                                    std::to_string(testCase.param.fragment) + "_torn_bytes";
                         });

TEST_F(FileSteps, AppendToAMissingFileIsTheStop) {
    // ensureRecordFiles has not run here, so the file is absent. Append relies on start-up having
    // created it and must not do so itself.
    EXPECT_EQ(test::outcomeOf([] { appendRecord(MEMBERS_FILE, MemberRecord{}); }),
              "stop 2 at open socios.mto");
    EXPECT_FALSE(fs::exists("socios.mto"));
}

TEST_F(FileSteps, ScanVisitsEveryRecordInFileOrder) {
    // Unsorted codes with 10 twice would expose a scan that sorts or drops duplicates.
    test::writeFileBytes("socios.mto", members({30, 10, 20, 10}));
    EXPECT_EQ(memberCodesInFile(), (std::vector<std::int32_t>{30, 10, 20, 10}));
}

TEST_F(FileSteps, ScanOfAnEmptyFileReadsNothing) {
    ensureRecordFiles();
    // A marker value: had the scan cleared or decoded into the buffer, 42 would be gone.
    member.code = 42;
    bool called = false;
    const std::int64_t read = scanRecords(MEMBERS_FILE, member, [&](MemberScan&) {
        called = true;
        return ScanStep::next;
    });
    EXPECT_EQ(read, 0);
    EXPECT_FALSE(called);
    EXPECT_EQ(member.code, 42);  // the buffer keeps what it held
}

TEST_F(FileSteps, TornLastRecordEndsTheScanAndTheNextAppendReplacesIt) {
    Bytes bytes = members({1, 2});
    // 150 bytes are less than one record, as the phone field alone starts at offset 206.
    bytes.resize(bytes.size() + 150, 0x33);
    test::writeFileBytes("socios.mto", bytes);

    EXPECT_EQ(memberCodesInFile(), (std::vector<std::int32_t>{1, 2}));

    member.code = 3;
    appendRecord(MEMBERS_FILE, member);
    EXPECT_EQ(memberCodesInFile(), (std::vector<std::int32_t>{1, 2, 3}));
    // Two whole records plus the new one. Appending behind the fragment would leave 150 bytes more
    // and shift the new record off its boundary.
    EXPECT_EQ(fs::file_size("socios.mto"), 3 * MemberRecord::size);
}

TEST_F(FileSteps, ScanStoppedEarlyClosesTheFile) {
    test::writeFileBytes("socios.mto", members({1, 2, 3, 4}));
    const int before = test::openDescriptorCount();
    std::vector<std::int32_t> seen;

    const std::int64_t read = scanRecords(MEMBERS_FILE, member, [&](MemberScan&) {
        seen.push_back(member.code);
        return member.code == 2 ? ScanStep::stop : ScanStep::next;
    });

    // The record on which the callback stops is counted too, so stopping at the second of four
    // gives 2.
    EXPECT_EQ(read, 2);
    EXPECT_EQ(seen, (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(member.code, 2);  // the found record stays in the buffer
    EXPECT_EQ(test::openDescriptorCount(), before);
}

TEST_F(FileSteps, ScanLeftThroughAnExceptionClosesTheFile) {
    test::writeFileBytes("socios.mto", members({1, 2, 3}));
    const int before = test::openDescriptorCount();
    int descriptorsDuringScan = 0;

    // The callback has no return statement, so its return type is spelled out; otherwise it would
    // be deduced as void.
    EXPECT_THROW(scanRecords(MEMBERS_FILE, member,
                             [&](MemberScan&) -> ScanStep {
                                 descriptorsDuringScan = test::openDescriptorCount();
                                 throw std::runtime_error("command left");
                             }),
                 std::runtime_error);

    // Shows that the file really was open when the exception left the callback; without this the
    // next check could pass for no reason.
    EXPECT_EQ(descriptorsDuringScan, before + 1);
    EXPECT_EQ(test::openDescriptorCount(), before);
}

class RewriteInPlace : public FileSteps, public testing::WithParamInterface<int> {};

// The rewrite changes the chosen record's changed fields and nothing else: other records,
// untouched fields and the remnants past their lengths stay as they were read.
TEST_P(RewriteInPlace, ChangesOnlyTheFieldsOfRecordK) {
    const int k = GetParam();
    std::vector<Bytes> records;
    records.reserve(5);
    for (int i = 0; i < 5; ++i)
        records.push_back(test::movieFixture(100 + i, 0xEE));
    const Bytes before = test::joined(records);
    test::writeFileBytes("nuevas.mto", before);

    scanRecords(MOVIES_FILE, movie, [&](MovieScan& scan) {
        // Codes run from 100 to 104, so for k = 2 the scan passes 100 and 101 and acts on 102,
        // whose record number, counted from 0, is 2.
        if (movie.code != 100 + k) return ScanStep::next;
        EXPECT_EQ(scan.recordNumber(), k);
        // Four different bytes, so a wrong byte order or a partly written field would show.
        movie.renterCode = 0x0A0B0C0D;
        movie.status.assign(MOVIE_RENTED);
        EXPECT_TRUE(scan.rewriteInPlace());
        return ScanStep::stop;
    });

    Bytes expected = before;
    const std::size_t start = static_cast<std::size_t>(k) * MovieRecord::size;
    // The expected bytes are patched at fixed offsets within record k, independently of the
    // record's own encoding: the renter code at 12, the 200-byte status at 1230.
    test::putInt32(expected, start + 12, 0x0A0B0C0D);
    test::putText(expected, start + 1230, 200, "Alquilada", 0);  // a set text leaves no remnant
    EXPECT_EQ(test::readFileBytes("nuevas.mto"), expected);
}

// First, middle and last record, so a rewrite that spills over either edge hits a neighbour or
// changes the file's length.
INSTANTIATE_TEST_SUITE_P(Records, RewriteInPlace, testing::Values(0, 2, 4),
                         [](const testing::TestParamInfo<int>& testCase) {
                             return "record_" + std::to_string(testCase.param);
                         });

TEST_F(FileSteps, ScanGoesOnAfterARewrite) {
    test::writeFileBytes("socios.mto", members({1, 2, 3, 4}));

    std::vector<std::int32_t> seen;
    const std::int64_t read = scanRecords(MEMBERS_FILE, member, [&](MemberScan& scan) {
        seen.push_back(member.code);
        if (member.code == 2) {
            member.code = 20;
            // The rewrite must leave the scan positioned at the next record: going on to 3 and 4
            // shows that nothing is read twice or skipped.
            EXPECT_TRUE(scan.rewriteInPlace());
        }
        return ScanStep::next;
    });

    EXPECT_EQ(read, 4);
    EXPECT_EQ(seen, (std::vector<std::int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(memberCodesInFile(), (std::vector<std::int32_t>{1, 20, 3, 4}));
}

// Record numbers past 32767 are rewritten where they are, not at a wrapped number.
TEST_F(FileSteps, RewriteOfARecordPastNumber32767) {
    // Held in a signed 16-bit number, 40,000 would wrap to 40,000 - 65,536 = -25,536.
    constexpr std::int64_t last = 40'000;
    test::writeFileBytes("socios.mto", {});
    fs::resize_file("socios.mto", (last + 1) * MemberRecord::size);  // zero records, sparse
    test::patchFileBytes("socios.mto", last * MemberRecord::size, test::memberFixture(7));

    scanRecords(MEMBERS_FILE, member, [&](MemberScan& scan) {
        // The zero-filled records do not carry code 7, so the scan runs through all 40,000 of them
        // before it reaches the last.
        if (member.code != 7) return ScanStep::next;
        member.phone = 555;
        EXPECT_TRUE(scan.rewriteInPlace());
        return ScanStep::stop;
    });

    Bytes expected = test::memberFixture(7);
    test::putInt32(expected, 206, 555);
    const Bytes bytes = test::readFileBytes("socios.mto");
    // The iterator arithmetic below depends on this size, so a mismatch has to end the test.
    ASSERT_EQ(bytes.size(), (last + 1) * MemberRecord::size);
    EXPECT_EQ(Bytes(bytes.end() - MemberRecord::size, bytes.end()), expected);
    // A write at a wrong record number would leave nonzero bytes somewhere in this stretch.
    EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end() - MemberRecord::size,
                            [](std::uint8_t byte) { return byte == 0; }));
}

// The movie rental's shape: the movies file stays open at the movie found while the members
// file is scanned, then the movie is rewritten.
TEST_F(FileSteps, MemberScanInsideAMovieScan) {
    test::writeFileBytes("nuevas.mto", test::joined({test::movieFixture(1), test::movieFixture(2),
                                                     test::movieFixture(3)}));
    test::writeFileBytes("socios.mto", members({50, 60}));

    std::int32_t chosenRenterCode = 0;
    scanRecords(MOVIES_FILE, movie, [&](MovieScan& movieScan) {
        if (movie.code != 2) return ScanStep::next;
        scanRecords(MEMBERS_FILE, member, [&](MemberScan&) {
            if (member.code != 60) return ScanStep::next;
            chosenRenterCode = member.code;
            // Ends the inner scan alone; the outer callback goes on with its movie buffer
            // untouched, because the two scans fill different buffers.
            return ScanStep::stop;
        });
        movie.renterCode = chosenRenterCode;
        movie.status.assign(MOVIE_RENTED);
        EXPECT_TRUE(movieScan.rewriteInPlace());
        return ScanStep::stop;
    });

    std::vector<std::pair<std::int32_t, std::string>> movies;
    scanRecords(MOVIES_FILE, movie, [&](MovieScan&) {
        movies.emplace_back(movie.renterCode, movie.status.str());
        return ScanStep::next;
    });
    // The fixtures' renter code is -70000, so the first and third movies show that the rewrite hit
    // just the second.
    EXPECT_EQ(movies, (std::vector<std::pair<std::int32_t, std::string>>{
                          {-70000, "Disponible"}, {60, "Alquilada"}, {-70000, "Disponible"}}));
    EXPECT_EQ(test::readFileBytes("socios.mto"), members({50, 60}));
}

}  // namespace
}  // namespace merlanto
