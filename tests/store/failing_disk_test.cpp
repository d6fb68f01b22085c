// Writes a disk does not take whole: a full disk and the file-size limit (RLIMIT_FSIZE, with
// SIGXFSZ ignored as the program ignores it) cutting a history line or a record short, and a
// flush that fails after a record was rewritten. Each ends in the stop with the file as it was
// before the write: no piece of a line for the next one to fuse with, no change the screen and
// the history never confirmed.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/program_end.h"
#include "store/file_steps.h"
#include "store/history_log.h"
#include "store/records.h"
#include "support/flush_failure.h"
#include "support/isolated_run.h"
#include "support/record_builders.h"
#include "support/test_folder.h"

namespace merlanto {
namespace {

namespace fs = std::filesystem;

// One line of history of `length` bytes, its line end included.
std::string historyOf(std::size_t length) {
    return "{\"action\":\"new_game\",\"note\":\"" + std::string(length - 32, 'x') + "\"}\n";
}

void writeText(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary);
    out << text;
}

void rentFirstMovie() {
    MovieRecord movie;
    scanRecords(MOVIES_FILE, movie, [&](MovieScan& scan) {
        movie.status.assign("Alquilada");
        movie.renterCode = 15;
        static_cast<void>(scan.rewriteInPlace());
        return ScanStep::stop;
    });
}

// The stop the step ended in and the size of the file afterwards, as "stop 101 at write
// merlanto.log; 4000 bytes"; in the child, which owns the private disk.
std::string stopAndSize(const std::function<void()>& step, const fs::path& file) {
    const std::string outcome = test::outcomeOf(step);
    std::error_code missing;
    const std::uintmax_t size = fs::file_size(file, missing);
    return outcome + "; " + (missing ? "missing" : std::to_string(size) + " bytes");
}

class FailingDisk : public testing::Test {
  protected:
    test::TestFolder folder;
};

TEST_F(FailingDisk, AHistoryLineTheFullDiskCutsShortIsCutBackWhole) {
    const std::string outcome = test::textInChild([&] {
        test::mountPrivateDisk(folder.path() / "disk", "size=16k");
        test::writeFileBytes(MOVIES_FILE, test::movieBytes());
        writeText(std::string(HISTORY_FILE), historyOf(4000));
        // The rest of the disk taken, so the next line fits only in part.
        std::ofstream filler("filler", std::ios::binary);
        const std::string block(4096, 'f');
        for (int i = 0; i < 8 && filler; ++i) {
            filler.write(block.data(), static_cast<std::streamsize>(block.size()));
            filler.flush();
        }
        return stopAndSize(rentFirstMovie, std::string(HISTORY_FILE));
    });
    if (outcome.starts_with("skip: ")) GTEST_SKIP() << outcome;
    EXPECT_EQ(outcome, "stop 101 at write merlanto.log; 4000 bytes");
}

// The file-size limit lets the write put its first bytes only; beyond it the write fails with
// EFBIG, as a full disk does.
TEST_F(FailingDisk, AHistoryLineBeyondTheFileSizeLimitIsCutBackWhole) {
    test::writeFileBytes(MOVIES_FILE, test::movieBytes());
    writeText(std::string(HISTORY_FILE), historyOf(4000));
    const std::string outcome = test::textInChild([] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4100, 4100};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) throw std::runtime_error("setrlimit");
        return stopAndSize(rentFirstMovie, std::string(HISTORY_FILE));
    });
    EXPECT_EQ(outcome, "stop 101 at write merlanto.log; 4000 bytes");
    EXPECT_EQ(test::fileLines(std::string(HISTORY_FILE)).size(), 1u);
}

TEST_F(FailingDisk, ARecordBeyondTheFileSizeLimitLeavesNoPiece) {
    const test::Bytes members = test::joined({test::memberBytes(), test::memberBytes()});
    test::writeFileBytes(MEMBERS_FILE, members);
    const std::string outcome = test::textInChild([] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{2 * MemberRecord::size + 84, 2 * MemberRecord::size + 84};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) throw std::runtime_error("setrlimit");
        return stopAndSize([] { appendRecord(MEMBERS_FILE, test::member({.code = 16})); },
                           std::string(MEMBERS_FILE));
    });
    EXPECT_EQ(outcome, "stop 101 at write socios.mto; 428 bytes");
    EXPECT_EQ(test::readFileBytes(MEMBERS_FILE), members);
}

TEST_F(FailingDisk, ARewriteWhoseFlushFailsPutsTheRecordBack) {
    const test::Bytes movies =
        test::joined({test::movieBytes({.code = 7}), test::movieBytes({.code = 8})});
    test::writeFileBytes(MOVIES_FILE, movies);
    std::string outcome;
    {
        const test::FlushFailure failing;
        outcome = test::outcomeOf(rentFirstMovie);
        EXPECT_GE(failing.failedFlushes(), 1);
    }
    EXPECT_EQ(outcome, "stop 162 at write nuevas.mto");
    EXPECT_EQ(test::readFileBytes(MOVIES_FILE), movies);
    EXPECT_EQ(test::fileLines(std::string(HISTORY_FILE)).size(), 0u);
}

TEST_F(FailingDisk, AHistoryLineWhoseFlushFailsIsCutBack) {
    test::writeFileBytes(MOVIES_FILE, test::movieBytes());
    const std::string before = historyOf(300);
    writeText(std::string(HISTORY_FILE), before);
    std::string outcome;
    {
        // The record's own flush goes through; the line's fails.
        const test::FlushFailure failing(1);
        outcome = test::outcomeOf(rentFirstMovie);
    }
    EXPECT_EQ(outcome, "stop 162 at write merlanto.log");
    EXPECT_EQ(test::fileLines(std::string(HISTORY_FILE)),
              std::vector<std::string>{before.substr(0, 299)});
}

}  // namespace
}  // namespace merlanto
