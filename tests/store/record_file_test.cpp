/*
 * Checks how files of fixed-size records open, read, write, seek and close, both when that works
 * and when it must end in a stop. The failing operations sit in a table, and one parameterized
 * test runs a case in a child and compares the outcome's text, such as "stop 2 at open
 * nuevas.mto", with the expected one. The remaining tests use the record file in their own
 * process, except one that needs a child to meet a read-only file. Files go by relative names, so
 * a test makes its TestFolder before it touches them.
 */
#include "store/record_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "store/file_steps.h"
#include "store/records.h"
#include "support/isolated_run.h"
#include "support/record_fixtures.h"
#include "support/test_folder.h"
#include "unfinished_import.h"

namespace merlanto {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

// An operation on the shop's files in a prepared folder, and the stop it must end in.
struct FailureCase {
    // Becomes part of the GoogleTest test name, so it must be unique in the table and hold no
    // spaces or punctuation.
    const char* name;
    // Runs in the child, where a stop or used-up descriptors cannot disturb later tests. The
    // folder argument serves the cases that mount a disk inside it.
    std::function<void(const fs::path& folder)> arrangeAndAct;
    // Compared as a whole, so the number, the step and the file name must all match.
    std::string expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
// struct's raw bytes.
void PrintTo(const FailureCase& failure, std::ostream* out) {
    *out << failure.name;
}

// Writes the file directly, not through RecordFile, so the tests of reading do not depend on the
// code that writes. The movie at position i has code i, which the reading tests rely on.
void writeMovies(int count) {
    std::vector<Bytes> movies;
    movies.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        movies.push_back(test::movieFixture(i));
    test::writeFileBytes("nuevas.mto", test::joined(movies));
}

// The returned file is dropped at once, which closes it again if the open succeeds.
void openMovies() {
    openRecordFile(MOVIES_FILE, MovieRecord::size);
}

const FailureCase failureCases[] = {
    {"MissingFile", [](const fs::path&) { openMovies(); }, "stop 2 at open nuevas.mto"},
    {"MissingFolder",
     [](const fs::path&) { openRecordFile("datos/nuevas.mto", MovieRecord::size); },
     "stop 3 at open datos/nuevas.mto"},
    {"PlainFileAsFolder",
     [](const fs::path&) {
         // An empty plain file takes the folder's name. The path then cannot be resolved, and the
         // stop is the same 3 as for a folder that is absent.
         test::writeFileBytes("datos", {});
         openRecordFile("datos/nuevas.mto", MovieRecord::size);
     },
     "stop 3 at open datos/nuevas.mto"},
    {"FolderInTheFilesPlace",
     [](const fs::path&) {
         fs::create_directory("nuevas.mto");
         openMovies();
     },
     "stop 5 at open nuevas.mto"},
    {"ReadOnlyFile",
     [](const fs::path&) {
         writeMovies(1);
         fs::permissions("nuevas.mto", fs::perms::owner_read);
         // Permission bits do not hold back root, so the mode alone would not make the open fail
         // there. This comes after the set-up, which needs the usual rights.
         test::obeyFilePermissions();
         openMovies();
     },
     "stop 5 at open nuevas.mto"},
    {"ReadOnlyFileIsNotRecreated",
     [](const fs::path&) {
         writeMovies(1);
         fs::permissions("nuevas.mto", fs::perms::owner_read);
         test::obeyFilePermissions();
         // A file that exists but cannot be opened must not count as missing: the stop names the
         // open, and no create is tried.
         openOrCreate(MOVIES_FILE, MovieRecord::size);
     },
     "stop 5 at open nuevas.mto"},
    {"MissingFileInReadOnlyFolder",
     [](const fs::path&) {
         // Without write permission on the folder no entry can be added. The open finds nothing,
         // so the stop comes from the create step.
         fs::permissions(".", fs::perms::owner_read | fs::perms::owner_exec);
         test::obeyFilePermissions();
         openOrCreate(MOVIES_FILE, MovieRecord::size);
     },
     "stop 5 at create nuevas.mto"},
    {"CreateOverAnExistingFile",
     [](const fs::path&) {
         writeMovies(1);
         createRecordFile(MOVIES_FILE, MovieRecord::size);
     },
     "stop 5 at create nuevas.mto"},
    {"TooManyOpenFiles",
     [](const fs::path&) {
         // The file must exist before the descriptors run out, because writing it takes a
         // descriptor too.
         writeMovies(1);
         test::useUpFileDescriptors();
         openMovies();
     },
     "stop 4 at open nuevas.mto"},
    {"WriteProtectedDisk",
     [](const fs::path& folder) {
         test::mountPrivateDisk(folder / "disk", "size=64k");
         // Written while the disk still accepts it, so the later open meets a file that exists and
         // fails for the write protection alone.
         writeMovies(1);
         test::makeDiskReadOnly(folder / "disk");
         openMovies();
     },
     "stop 150 at open nuevas.mto"},
    {"CreateOnWriteProtectedDisk",
     [](const fs::path& folder) {
         test::mountPrivateDisk(folder / "disk", "size=64k");
         test::makeDiskReadOnly(folder / "disk");
         openOrCreate(MOVIES_FILE, MovieRecord::size);
     },
     "stop 150 at create nuevas.mto"},
    {"ADeviceInTheFilesPlace",
     [](const fs::path&) {
         // /dev/full accepts an open and fails writes with "no space left". A stop at open rather
         // than at write shows that the device is refused before a byte goes to it.
         fs::create_symlink("/dev/full", "nuevas.mto");
         appendRecord(MOVIES_FILE, MovieRecord{});
     },
     "stop 5 at open nuevas.mto"},
    {"SmallDiskFills",
     [](const fs::path& folder) {
         test::mountPrivateDisk(folder / "disk", "size=16k");
         openOrCreate(MOVIES_FILE, MovieRecord::size);
         // At 1,431 bytes a movie, 100 of them need 143,100 bytes, so a 16 kB disk is full long
         // before the loop ends.
         for (int i = 0; i < 100; ++i)
             appendRecord(MOVIES_FILE, MovieRecord{});
     },
     "stop 101 at write nuevas.mto"},
    {"ReadPastTheEnd",
     [](const fs::path&) {
         writeMovies(2);
         RecordFile file = openRecordFile(MOVIES_FILE, MovieRecord::size);
         // Records count from 0, so with two of them position 2 is the end of the file. Seeking
         // there is allowed; the read is what stops.
         file.seekRecord(2);
         file.readNext();
     },
     "stop 100 at read nuevas.mto"},
    {"ReadOfATrailingFragment",
     [](const fs::path&) {
         Bytes bytes = test::joined({test::movieFixture(1), test::movieFixture(2)});
         // Adds 700 bytes, less than the 1,431 of a movie. The first two reads succeed and the
         // third finds a partial record, which gives the same stop 100 as reading at the very end.
         bytes.resize(bytes.size() + 700);
         test::writeFileBytes("nuevas.mto", bytes);
         RecordFile file = openRecordFile(MOVIES_FILE, MovieRecord::size);
         MovieRecord movie;
         file.readNext(movie);
         file.readNext(movie);
         file.readNext(movie);
     },
     "stop 100 at read nuevas.mto"},
    {"ReadAfterClose",
     [](const fs::path&) {
         writeMovies(1);
         RecordFile file = openRecordFile(MOVIES_FILE, MovieRecord::size);
         file.close();
         file.readNext();
     },
     "stop 103 at read nuevas.mto"},
    {"WriteAfterClose",
     [](const fs::path&) {
         writeMovies(1);
         RecordFile file = openRecordFile(MOVIES_FILE, MovieRecord::size);
         file.close();
         file.writeRecord(MovieRecord{});
     },
     "stop 103 at write nuevas.mto"},
    {"CloseTwice",
     [](const fs::path&) {
         writeMovies(1);
         RecordFile file = openRecordFile(MOVIES_FILE, MovieRecord::size);
         file.close();
         file.close();
     },
     "stop 103 at close nuevas.mto"},
    {"SeekBeforeTheFirstRecord",
     [](const fs::path&) {
         writeMovies(1);
         openRecordFile(MOVIES_FILE, MovieRecord::size).seekRecord(-1);
     },
     "stop 131 at seek nuevas.mto"},
};

class RecordFileFailure : public testing::TestWithParam<FailureCase> {};

// A step that ends without a stop gives another outcome and fails the comparison. An outcome that
// begins with "skip: " marks the case as skipped.
TEST_P(RecordFileFailure, EndsInTheIoErrorStopWithItsNumber) {
    test::TestFolder folder;
    const fs::path& where = folder.path();
    const std::string outcome = test::outcomeInChild([&] { GetParam().arrangeAndAct(where); });
    if (outcome.starts_with("skip: ")) GTEST_SKIP() << outcome;
    EXPECT_EQ(outcome, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, RecordFileFailure, testing::ValuesIn(failureCases),
                         [](const testing::TestParamInfo<FailureCase>& testCase) {
                             return std::string(testCase.param.name);
                         });

// Opening the shop's files at start may create missing ones, so a movie file that exists but is
// read-only must come through with its bytes unchanged.
TEST(RecordFile, FailedOpenOfAReadOnlyFileLeavesItAsItWas) {
    test::TestFolder folder;
    const Bytes stored = test::joined({test::movieFixture(1, 0xEE), test::movieFixture(2, 0xEE)});
    test::writeFileBytes("nuevas.mto", stored);
    fs::permissions("nuevas.mto", fs::perms::owner_read);

    const std::string outcome = test::outcomeInChild([] {
        // Called in the child, so the test process keeps its own rights for the checks below.
        test::obeyFilePermissions();
        ensureRecordFiles();
    });

    EXPECT_EQ(outcome, "stop 5 at open nuevas.mto");
    EXPECT_EQ(test::readFileBytes("nuevas.mto"), stored);
}

TEST(RecordFile, ReadsRecordsInOrderAcrossReadBlocks) {
    test::TestFolder folder;
    constexpr int count = 1000;  // about 1.4 MB, several read blocks, records cut at block edges
    // With 512 kB blocks, 366 whole movies fit in the first (523,746 bytes) and the next one
    // continues in the second.
    writeMovies(count);

    RecordFile file = openRecordFile(MOVIES_FILE, MovieRecord::size);
    EXPECT_EQ(file.sizeInRecords(), count);
    MovieRecord movie;
    for (int i = 0; i < count; ++i) {
        // ASSERT ends the test at the first bad record; one slip in position would otherwise
        // report a failure for the records after it too.
        ASSERT_TRUE(file.wholeRecordAhead());
        file.readNext(movie);
        ASSERT_EQ(movie.code, i);
        ASSERT_EQ(movie.status.view(), "Disponible") << "record " << i;
        // The position is the number of the next record to read, so it is i + 1 after record i.
        ASSERT_EQ(file.recordPosition(), i + 1);
    }
    EXPECT_TRUE(file.atEnd());
    EXPECT_FALSE(file.wholeRecordAhead());
    file.close();
}

TEST(RecordFile, TrailingFragmentCountsInNoRecordNumber) {
    test::TestFolder folder;
    Bytes bytes =
        test::joined({test::memberFixture(1), test::memberFixture(2), test::memberFixture(3)});
    bytes.resize(bytes.size() + 100);
    test::writeFileBytes("socios.mto", bytes);

    RecordFile file = openRecordFile(MEMBERS_FILE, MemberRecord::size);
    EXPECT_EQ(file.sizeInRecords(), 3);
    // Lands just after the last whole record, where the 100 stray bytes begin.
    file.seekRecord(3);
    EXPECT_EQ(file.recordPosition(), 3);
    EXPECT_FALSE(file.atEnd());  // the fragment's bytes are still ahead
    EXPECT_FALSE(file.wholeRecordAhead());
    file.close();
}

// Another counter's append after the open counts; what an import that died left does not.
TEST(RecordFile, ItsSizeIsTheFileAsItStandsWhenAsked) {
    test::TestFolder folder;
    test::writeFileBytes("socios.mto", test::memberFixture(1));
    RecordFile file = openRecordFile(MEMBERS_FILE, MemberRecord::size);

    RecordFile other = openRecordFile(MEMBERS_FILE, MemberRecord::size);
    // The temporary fixture lives until the end of this statement, so the span stays valid during
    // the call.
    other.append(std::span<const std::uint8_t>(test::memberFixture(2)));
    other.close();
    test::leaveUnfinishedImport("socios.mto", MemberRecord::size, test::memberFixture(3));

    // Member 2 counts although it came through another handle; the batch of member 3 lies in the
    // file but is left out.
    EXPECT_EQ(file.sizeInRecords(), 2);
    file.seekRecord(1);
    EXPECT_TRUE(file.wholeRecordAhead());
    file.seekRecord(2);
    // Unlike a trailing fragment, the unfinished import's bytes do not count as data ahead.
    EXPECT_TRUE(file.atEnd());
    EXPECT_FALSE(file.wholeRecordAhead());
    file.close();
}

TEST(RecordFile, ReadAfterAWriteSeesTheNewBytes) {
    test::TestFolder folder;
    writeMovies(5);
    MovieRecord movie;

    RecordFile file = openRecordFile(MOVIES_FILE, MovieRecord::size);
    file.readNext(movie);  // the whole small file now sits in the read block
    movie.code = 99;
    movie.title.assign("Nuevo");
    // Record 3 is already in the read block, so the write must not leave the old copy there for
    // the next read.
    file.seekRecord(3);
    file.writeRecord(movie);
    EXPECT_EQ(file.recordPosition(), 4);

    file.seekRecord(3);
    file.readNext(movie);
    EXPECT_EQ(movie.code, 99);
    EXPECT_EQ(movie.title.view(), "Nuevo");
    // Record 4 still has its own code, so the write stayed within record 3.
    file.readNext(movie);
    EXPECT_EQ(movie.code, 4);
    file.close();
}

TEST(RecordFile, WritesAtEndExtendTheFile) {
    test::TestFolder folder;
    RecordFile file = createRecordFile(GAMES_FILE, GameRecord::size);
    EXPECT_TRUE(file.atEnd());
    EXPECT_EQ(file.sizeInRecords(), 0);
    GameRecord game;
    game.code = 1;
    file.writeRecord(game);
    game.code = 2;
    file.writeRecord(game);
    EXPECT_EQ(file.sizeInRecords(), 2);
    EXPECT_TRUE(file.atEnd());
    file.close();

    const Bytes bytes = test::readFileBytes("juegos.mto");
    ASSERT_EQ(bytes.size(), 2 * GameRecord::size);
    // Offset 202 holds the low byte of a game's code. The second game's lies one record size
    // further on.
    EXPECT_EQ(bytes[202], 1);
    EXPECT_EQ(bytes[GameRecord::size + 202], 2);
}

// Record numbers beyond 16 and 31 bits: positions must not wrap.
TEST(RecordFile, PositionsBeyondTwoGigabytes) {
    test::TestFolder folder;
    constexpr std::int64_t far = 1'600'000;  // byte 2,289,600,000
    const Bytes fixture = test::movieFixture(77, 0xEE);
    MovieRecord movie;
    movie.decode(std::span<const std::uint8_t>(fixture).first<MovieRecord::size>());

    RecordFile file = createRecordFile(MOVIES_FILE, MovieRecord::size);
    // Seeking past the end of an empty file is allowed. The write then stretches the file to
    // 1,600,001 records, or 2,289,601,431 bytes, beyond the signed 32-bit limit of 2,147,483,647.
    file.seekRecord(far);
    file.writeRecord(movie);
    EXPECT_EQ(file.sizeInRecords(), far + 1);
    EXPECT_EQ(file.recordPosition(), far + 1);
    file.close();
    EXPECT_EQ(fs::file_size("nuevas.mto"), static_cast<std::uintmax_t>(far + 1) * 1431);

    RecordFile again = openRecordFile(MOVIES_FILE, MovieRecord::size);
    EXPECT_EQ(again.sizeInRecords(), far + 1);
    again.seekRecord(far);
    const auto bytes = again.readNext();
    EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), fixture);
    again.close();
}

TEST(RecordFile, DroppedFileClosesItsDescriptor) {
    test::TestFolder folder;
    writeMovies(1);
    // Counted after the set-up, so the differences below come from the RecordFile objects alone.
    const int before = test::openDescriptorCount();
    {
        RecordFile file = openRecordFile(MOVIES_FILE, MovieRecord::size);
        EXPECT_EQ(test::openDescriptorCount(), before + 1);
        // The move hands the descriptor over: the count stays one higher, neither doubled nor
        // closed early.
        RecordFile moved = std::move(file);
        EXPECT_EQ(test::openDescriptorCount(), before + 1);
    }
    EXPECT_EQ(test::openDescriptorCount(), before);
}

}  // namespace
}  // namespace merlanto
