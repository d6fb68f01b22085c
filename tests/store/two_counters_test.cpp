// Two counters on one folder, at the level of the file steps: a rewrite that finds its record
// changed at the other counter writes nothing, appends go after what the other counter
// appended, a scan survives the other counter emptying the file, a failed append leaves no part
// of its record, and emptying the members file keeps the file itself. The other counter is
// another open of the same file in this process, or another process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "store/file_lock.h"
#include "store/file_steps.h"
#include "store/records.h"
#include "support/isolated_run.h"
#include "support/record_builders.h"
#include "support/record_files.h"
#include "support/record_fixtures.h"
#include "support/test_folder.h"

namespace merlanto {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

Bytes withPhone(Bytes member, std::int32_t phone) {
    test::putInt32(member, 206, phone);
    return member;
}

// What the other counter does to the members file with a second open of its own.
void otherCounterWrites(std::int64_t k, const Bytes& record) {
    RecordFile other = openRecordFile(MEMBERS_FILE, MemberRecord::size);
    other.seekRecord(k);
    other.writeRecord(std::span<const std::uint8_t>(record));
    other.close();
}

class TwoCounters : public testing::Test {
  protected:
    // The record buffer of each kind, as a command has it.
    MovieRecord movie;
    MemberRecord member;

    test::TestFolder folder;
};

const Bytes ana = test::memberFixture(1, 0xEE);
const Bytes luis = test::memberFixture(2, 0xEE);
const Bytes eva = test::memberFixture(3, 0xEE);
const Bytes luisHere = withPhone(luis, 555);   // this counter's change
const Bytes luisThere = withPhone(luis, 777);  // the other counter's
const Bytes anaThere = withPhone(ana, 777);

struct RewriteCase {
    const char* name;
    std::function<void()> meanwhile;  // at the other counter, between the read and the rewrite
    bool written;
    Bytes fileAfter;
};

void PrintTo(const RewriteCase& c, std::ostream* out) {
    *out << c.name;
}

const RewriteCase rewriteCases[] = {
    {"NothingHappened", [] {}, true, test::joined({ana, luisHere, eva})},
    {"ThatRecordChanged", [] { otherCounterWrites(1, luisThere); }, false,
     test::joined({ana, luisThere, eva})},
    {"ANeighbourChanged", [] { otherCounterWrites(0, anaThere); }, true,
     test::joined({anaThere, luisHere, eva})},
    {"ThatRecordWrittenWithTheSameBytes", [] { otherCounterWrites(1, luis); }, true,
     test::joined({ana, luisHere, eva})},
    {"ARecordAppended", [] { appendRecord(MEMBERS_FILE, MemberRecord{}); }, true,
     test::joined({ana, luisHere, eva, Bytes(MemberRecord::size, 0)})},
    {"EveryRecordDeleted",
     [] { ASSERT_TRUE(emptyRecordFile(MEMBERS_FILE, MemberRecord::size)); },
     false,
     {}},
};

class CheckedRewrite : public TwoCounters, public testing::WithParamInterface<RewriteCase> {};

TEST_P(CheckedRewrite, WritesOnlyOverTheBytesItRead) {
    test::writeFileBytes("socios.mto", test::joined({ana, luis, eva}));
    std::vector<std::int32_t> seen;
    scanRecords(MEMBERS_FILE, member, [&](MemberScan& scan) {
        seen.push_back(member.code);
        if (member.code != 2) return ScanStep::next;
        member.phone = 555;
        GetParam().meanwhile();
        EXPECT_EQ(scan.rewriteInPlace(), GetParam().written);
        return ScanStep::stop;
    });

    EXPECT_EQ(seen, (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(test::readFileBytes("socios.mto"), GetParam().fileAfter);
    // A refused rewrite leaves the buffer as the record was read and shown, as a decline does.
    const auto buffer = member.encode();
    EXPECT_EQ(Bytes(buffer.begin(), buffer.end()), GetParam().written ? luisHere : luis);
}

INSTANTIATE_TEST_SUITE_P(OtherCounter, CheckedRewrite, testing::ValuesIn(rewriteCases),
                         [](const testing::TestParamInfo<RewriteCase>& testCase) {
                             return std::string(testCase.param.name);
                         });

TEST_F(TwoCounters, AnAppendGoesAfterWhatTheOtherCounterAppendedSinceTheOpen) {
    test::writeFileBytes("socios.mto", ana);
    RecordFile mine = openRecordFile(MEMBERS_FILE, MemberRecord::size);
    EXPECT_EQ(mine.sizeInRecords(), 1);

    RecordFile theirs = openRecordFile(MEMBERS_FILE, MemberRecord::size);
    theirs.append(std::span<const std::uint8_t>(luis));
    theirs.close();
    mine.append(std::span<const std::uint8_t>(eva));
    mine.close();

    EXPECT_EQ(test::readFileBytes("socios.mto"), test::joined({ana, luis, eva}));
}

// More records than one read block holds: the rest of the scan meets an empty file.
TEST_F(TwoCounters, AScanEndsQuietlyWhenTheOtherCounterEmptiesTheFile) {
    std::vector<Bytes> movies;
    movies.reserve(1000);
    for (int i = 0; i < 1000; ++i)
        movies.push_back(test::movieFixture(i));
    test::writeFileBytes("nuevas.mto", test::joined(movies));

    std::vector<std::int32_t> seen;
    const std::int64_t read = scanRecords(MOVIES_FILE, movie, [&](MovieScan&) {
        seen.push_back(movie.code);
        if (movie.code == 10) {
            EXPECT_TRUE(emptyRecordFile(MOVIES_FILE, MovieRecord::size));
        }
        return ScanStep::next;
    });

    EXPECT_GT(read, 10);
    EXPECT_LT(read, 1000);
    for (std::size_t i = 0; i < seen.size(); ++i)
        ASSERT_EQ(seen[i], static_cast<std::int32_t>(i));
    EXPECT_EQ(fs::file_size("nuevas.mto"), 0u);
}

TEST_F(TwoCounters, EmptyingKeepsTheFileItselfAndItsPermissions) {
    test::writeFileBytes("socios.mto", test::joined({ana, luis}));
    ASSERT_EQ(::chmod("socios.mto", 0640), 0);
    struct stat before {};
    ASSERT_EQ(::stat("socios.mto", &before), 0);

    EXPECT_TRUE(emptyRecordFile(MEMBERS_FILE, MemberRecord::size));

    struct stat after {};
    ASSERT_EQ(::stat("socios.mto", &after), 0);
    EXPECT_EQ(after.st_size, 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode & 07777, 0640u);

    // A member entered afterwards is the only one.
    appendRecord(MEMBERS_FILE, MemberRecord{});
    EXPECT_EQ(fs::file_size("socios.mto"), MemberRecord::size);
}

TEST_F(TwoCounters, EmptyingAMissingFileCreatesItEmpty) {
    EXPECT_TRUE(emptyRecordFile(MEMBERS_FILE, MemberRecord::size));
    ASSERT_TRUE(fs::is_regular_file("socios.mto"));
    EXPECT_EQ(fs::file_size("socios.mto"), 0u);
}

// Emptying where the folder, the file or the disk is read-only, as an ordinary user meets it.
// Each child checks the file itself, since a private disk goes with the child.
struct EmptyingCase {
    const char* name;
    std::function<void(const fs::path& folder)> arrange;  // writes the members file first
    bool emptied;
};

void PrintTo(const EmptyingCase& c, std::ostream* out) {
    *out << c.name;
}

void writeTwoMembers() {
    test::writeFileBytes("socios.mto", test::joined({ana, luis}));
}

const EmptyingCase emptyingCases[] = {
    {"ReadOnlyFolder",
     [](const fs::path&) {
         writeTwoMembers();
         fs::permissions(".", fs::perms::owner_read | fs::perms::owner_exec);
         test::obeyFilePermissions();
     },
     true},
    {"ReadOnlyFile",
     [](const fs::path&) {
         writeTwoMembers();
         fs::permissions("socios.mto", fs::perms::owner_read);
         test::obeyFilePermissions();
     },
     false},
    {"WriteProtectedDisk",
     [](const fs::path& folder) {
         test::mountPrivateDisk(folder / "disk", "size=64k");
         writeTwoMembers();
         test::makeDiskReadOnly(folder / "disk");
     },
     false},
};

class Emptying : public TwoCounters, public testing::WithParamInterface<EmptyingCase> {};

TEST_P(Emptying, EmptiesInPlaceOrSaysItCouldNot) {
    const fs::path where = folder.path();
    const std::string outcome = test::outcomeInChild([&] {
        GetParam().arrange(where);
        const bool emptied = emptyRecordFile(MEMBERS_FILE, MemberRecord::size);
        if (emptied != GetParam().emptied) throw std::runtime_error("wrong answer");
        const Bytes expected = emptied ? Bytes{} : test::joined({ana, luis});
        if (test::readFileBytes("socios.mto") != expected) throw std::runtime_error("file");
    });
    if (outcome.starts_with("skip: ")) GTEST_SKIP() << outcome;
    EXPECT_EQ(outcome, "done");
}

INSTANTIATE_TEST_SUITE_P(Cases, Emptying, testing::ValuesIn(emptyingCases),
                         [](const testing::TestParamInfo<EmptyingCase>& testCase) {
                             return std::string(testCase.param.name);
                         });

// A disk that fills in the middle of a record: the write is cut short, then refused. The file
// goes back to its length before the append, and every earlier record stays whole.
TEST_F(TwoCounters, AnAppendThatFillsTheDiskLeavesNoPartOfItsRecord) {
    const fs::path where = folder.path();
    const std::string outcome = test::outcomeInChild([&] {
        // 16 kB hold eleven movies (15,741 bytes); the twelfth fits only in part.
        test::mountPrivateDisk(where / "disk", "size=16k");
        openOrCreate(MOVIES_FILE, MovieRecord::size);
        int appended = 0;
        const std::string stop = test::outcomeOf([&] {
            for (; appended < 100; ++appended) {
                movie.code = appended;
                appendRecord(MOVIES_FILE, movie);
            }
        });
        if (stop != "stop 101 at write nuevas.mto") throw std::runtime_error("ended: " + stop);
        const auto movies = test::readRecords<MovieRecord>("nuevas.mto");  // whole records
        if (appended < 5 || movies.size() != static_cast<std::size_t>(appended)) {
            throw std::runtime_error(std::to_string(movies.size()) + " movies kept of " +
                                     std::to_string(appended));
        }
        for (int i = 0; i < appended; ++i) {
            if (movies[static_cast<std::size_t>(i)].code != i) throw std::runtime_error("order");
        }
    });
    if (outcome.starts_with("skip: ")) GTEST_SKIP() << outcome;
    EXPECT_EQ(outcome, "done");
}

// Runs each step in a process of its own; the processes start together once all are there.
// Gives each one's outcome ("done" or its stop).
std::vector<std::string> runTogether(const std::vector<std::function<void()>>& steps) {
    int gate[2];
    if (::pipe(gate) != 0) throw std::runtime_error("pipe");
    std::vector<std::pair<pid_t, int>> children;
    for (const auto& step : steps) {
        int result[2];
        if (::pipe(result) != 0) throw std::runtime_error("pipe");
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(gate[1]);
            ::close(result[0]);
            char ignored = 0;
            [[maybe_unused]] const ssize_t opened = ::read(gate[0], &ignored, 1);
            const std::string outcome = test::outcomeOf(step);
            [[maybe_unused]] const ssize_t told =
                ::write(result[1], outcome.data(), outcome.size());
            ::_exit(0);
        }
        ::close(result[1]);
        children.emplace_back(child, result[0]);
    }
    ::close(gate[0]);
    ::close(gate[1]);  // every child reads the end of the pipe at once
    std::vector<std::string> outcomes;
    for (const auto& [child, result] : children) {
        std::string text;
        char block[256];
        ssize_t count = 0;
        while ((count = ::read(result, block, sizeof block)) > 0)
            text.append(block, static_cast<std::size_t>(count));
        ::close(result);
        ::waitpid(child, nullptr, 0);
        outcomes.push_back(text);
    }
    return outcomes;
}

MemberRecord memberNumbered(std::int32_t code) {
    return test::member({.name = "Socio " + std::to_string(code), .code = code});
}

TEST_F(TwoCounters, TwoProcessesAppendingAtFullSpeedKeepEveryRecord) {
    ensureRecordFiles();
    constexpr int perCounter = 300;
    auto counter = [](std::int32_t first) {
        return [first] {
            for (std::int32_t i = 0; i < perCounter; ++i)
                appendRecord(MEMBERS_FILE, memberNumbered(first + i));
        };
    };
    EXPECT_EQ(runTogether({counter(0), counter(100'000)}),
              (std::vector<std::string>{"done", "done"}));

    const auto members = test::readRecords<MemberRecord>("socios.mto");
    ASSERT_EQ(members.size(), 2u * perCounter);
    std::map<std::int32_t, int> nextOf = {{0, 0}, {100'000, 0}};
    for (const MemberRecord& read : members) {
        const std::int32_t counterStart = read.code / 100'000 * 100'000;
        ASSERT_EQ(read.code, counterStart + nextOf[counterStart]++) << "lost or torn";
        ASSERT_EQ(read.name.view(), "Socio " + std::to_string(read.code));
    }
}

// The members appended before the deletion go with it, the ones after it stay: what is left is
// the appending counter's last members, whole and in order, ending with its very last.
TEST_F(TwoCounters, EmptyingWhileAnotherProcessAppendsLeavesItsLaterMembersWhole) {
    ensureRecordFiles();
    constexpr std::int32_t total = 1500;
    int halfway[2];
    ASSERT_EQ(::pipe(halfway), 0);
    auto appender = [&] {
        for (std::int32_t i = 0; i < total; ++i) {
            appendRecord(MEMBERS_FILE, memberNumbered(i));
            if (i == 300) {
                [[maybe_unused]] const ssize_t told = ::write(halfway[1], "x", 1);
            }
        }
    };
    auto deleter = [&] {
        char ignored = 0;
        if (::read(halfway[0], &ignored, 1) != 1) throw std::runtime_error("no signal");
        if (!emptyRecordFile(MEMBERS_FILE, MemberRecord::size)) throw std::runtime_error("no");
    };
    EXPECT_EQ(runTogether({appender, deleter}), (std::vector<std::string>{"done", "done"}));
    ::close(halfway[0]);
    ::close(halfway[1]);

    const auto members = test::readRecords<MemberRecord>("socios.mto");
    ASSERT_LT(members.size(), static_cast<std::size_t>(total - 300));
    for (std::size_t i = 0; i < members.size(); ++i) {
        ASSERT_EQ(members[i].code, total - static_cast<std::int32_t>(members.size() - i));
        ASSERT_EQ(members[i].name.view(), "Socio " + std::to_string(members[i].code));
    }
}

// One counter rewrites records over and over, each time every byte the same value; the other
// scans meanwhile and must never meet a record of two values. Movie records straddle the
// pages of the file, where an unlocked read can tear a write in two.
TEST_F(TwoCounters, AScanNeverSeesHalfOfARecordTheOtherCounterWrites) {
    constexpr int records = 6;
    constexpr int scansWanted = 50;
    test::writeFileBytes("nuevas.mto", Bytes(records * MovieRecord::size, 1));
    // The writer says when its first round is written and writes on until the reader has
    // scanned enough times, so every scan overlaps its writes however the cores are shared.
    int started[2];
    int enough[2];
    ASSERT_EQ(::pipe(started), 0);
    ASSERT_EQ(::pipe2(enough, O_NONBLOCK), 0);
    const pid_t writer = ::fork();
    if (writer == 0) {
        ::close(started[0]);
        ::close(enough[1]);
        const std::string outcome = test::outcomeOf([&] {
            RecordFile file = openRecordFile(MOVIES_FILE, MovieRecord::size);
            char signal = 0;
            for (int round = 0; ::read(enough[0], &signal, 1) != 1; ++round) {
                for (int k = 0; k < records; ++k) {
                    file.seekRecord(k);
                    const Bytes same(MovieRecord::size, static_cast<std::uint8_t>(round));
                    file.writeRecord(std::span<const std::uint8_t>(same));
                }
                if (round == 0 && ::write(started[1], "s", 1) != 1) ::_exit(2);
            }
            file.close();
        });
        ::_exit(outcome == "done" ? 0 : 1);
    }
    ::close(started[1]);
    ::close(enough[0]);
    char signal = 0;
    ASSERT_EQ(::read(started[0], &signal, 1), 1) << "the writer never began";

    int torn = 0;
    for (int scan = 0; scan < scansWanted; ++scan) {
        RecordFile file = openRecordFile(MOVIES_FILE, MovieRecord::size);
        for (std::span<const std::uint8_t> record = file.readNextIfWhole(); !record.empty();
             record = file.readNextIfWhole()) {
            const bool whole = std::all_of(record.begin(), record.end(),
                                           [&](std::uint8_t byte) { return byte == record[0]; });
            if (!whole) ++torn;
        }
        file.close();
    }
    ASSERT_EQ(::write(enough[1], "e", 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    ::close(started[0]);
    ::close(enough[1]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(torn, 0) << "in " << scansWanted << " scans";
}

// Two copies started at the same moment in an empty folder: one creates each file, the other
// finds it there, and both start.
TEST_F(TwoCounters, CopiesStartingAtOnceInAnEmptyFolderAllStart) {
    for (int round = 0; round < 40; ++round) {
        const fs::path shop = folder.path() / ("tienda" + std::to_string(round));
        fs::create_directory(shop);
        fs::current_path(shop);
        const std::vector<std::string> outcomes =
            runTogether(std::vector<std::function<void()>>(6, [] { ensureRecordFiles(); }));
        for (const std::string& outcome : outcomes)
            ASSERT_EQ(outcome, "done") << "round " << round;
        for (const char* name : {"juegos.mto", "nuevas.mto", "socios.mto"})
            EXPECT_EQ(fs::file_size(name), 0u);
        fs::current_path(folder.path());
    }
}

}  // namespace
}  // namespace merlanto
