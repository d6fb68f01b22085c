// merlanto import killed for real (the shim kills the process at a chosen write, or just before
// its note is removed): check names what it left, export leaves it out, and the next import or
// check --repair gives back the file as it was, with nothing of the killed import in it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/cli_run.h"
#include "support/record_fixtures.h"
#include "support/test_folder.h"

#ifndef MERLANTO_COUNTER_SHIM
#error "MERLANTO_COUNTER_SHIM must name the shim library"
#endif

namespace merlanto {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

// The program in the current folder, with `environment` added.
test::CliRun runHere(const std::vector<std::string>& arguments,
                     const std::vector<std::string>& environment = {}) {
    return test::runMerlanto(fs::current_path(), arguments, environment);
}

// A shop with no games and no members yet.
void writeOtherFilesEmpty() {
    test::writeFileBytes("juegos.mto", {});
    test::writeFileBytes("socios.mto", {});
}

void writeMoviesCsv(const fs::path& file, int first, int count) {
    std::ofstream csv(file, std::ios::binary);
    csv << "code,title,rating\r\n";
    for (int i = 0; i < count; ++i)
        csv << first + i << ",Pelicula " << first + i << ",2\r\n";
}

// The shim preloaded: in a build with the sanitizers their runtime must come first, and a
// preloaded library before it is harmless here.
std::vector<std::string> shimEnvironment(const std::string& setting) {
    return {std::string("LD_PRELOAD=") + MERLANTO_COUNTER_SHIM,
            "ASAN_OPTIONS=verify_asan_link_order=0", setting};
}

struct Crash {
    const char* name;
    std::string shimSetting;
    bool repairAfter;  // the next writer: check --repair, or else a second import
};

void PrintTo(const Crash& c, std::ostream* out) {
    *out << c.name;
}

class ImportCrash : public testing::TestWithParam<Crash> {
  protected:
    test::TestFolder folder;
};

// 2,000 movies are written in three blocks of up to 732.
TEST_P(ImportCrash, LeavesNoneOfItsRecords) {
    const Crash& c = GetParam();
    const Bytes before =
        test::joined({test::movieFixture(1), test::movieFixture(2, 0xEE), test::movieFixture(3)});
    test::writeFileBytes("nuevas.mto", before);
    writeOtherFilesEmpty();
    writeMoviesCsv("big.csv", 1000, 2000);

    const test::CliRun killed =
        runHere({"import", "movies", "big.csv"}, shimEnvironment(c.shimSetting));
    ASSERT_EQ(killed.status, 128 + SIGKILL);
    ASSERT_GT(fs::file_size("nuevas.mto"), before.size());
    ASSERT_TRUE(fs::exists("nuevas.mto.import"));
    const std::uintmax_t left = fs::file_size("nuevas.mto") - before.size();

    const test::CliRun check = runHere({"check"});
    EXPECT_EQ(check.status, 1);
    EXPECT_NE(check.out.find("nuevas.mto: 3 whole records\nnuevas.mto: " + std::to_string(left) +
                             " bytes of an import that did not finish"),
              std::string::npos)
        << check.out;
    const test::CliRun exported = runHere({"export", "--output", "."});
    EXPECT_EQ(exported.status, 0);
    EXPECT_NE(exported.out.find("nuevas.mto: 3 records"), std::string::npos) << exported.out;
    EXPECT_EQ(fs::file_size("nuevas.mto"), before.size() + left) << "reading changed the file";

    if (c.repairAfter) {
        EXPECT_EQ(runHere({"check", "--repair"}).status, 0);
        EXPECT_EQ(test::readFileBytes("nuevas.mto"), before);
        EXPECT_EQ(test::readFileBytes("nuevas.mto.bak").size(), before.size() + left);
    } else {
        writeMoviesCsv("two.csv", 50, 2);
        const test::CliRun again = runHere({"import", "movies", "two.csv"});
        EXPECT_EQ(again.status, 0);
        EXPECT_EQ(again.out, "nuevas.mto: 2 records appended (records 3 to 4)\n");
        const Bytes after = test::readFileBytes("nuevas.mto");
        ASSERT_EQ(after.size(), before.size() + std::size_t{2} * 1431);
        EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));
    }
    EXPECT_FALSE(fs::exists("nuevas.mto.import"));
    EXPECT_EQ(runHere({"check"}).status, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Points, ImportCrash,
    testing::Values(
        Crash{"AfterOneBlockThenImport", "MERLANTO_SHIM_KILL_AT_WRITE=2", false},
        Crash{"AfterTwoBlocksThenRepair", "MERLANTO_SHIM_KILL_AT_WRITE=3", true},
        Crash{"AllWrittenNoteNotRemovedThenImport", "MERLANTO_SHIM_KILL_AT_UNLINK=.import", false},
        Crash{"AllWrittenNoteNotRemovedThenRepair", "MERLANTO_SHIM_KILL_AT_UNLINK=.import", true}),
    [](const testing::TestParamInfo<Crash>& testCase) { return testCase.param.name; });

TEST(ImportNotKilled, IsAllThere) {
    test::TestFolder folder;
    test::writeFileBytes("nuevas.mto", test::movieFixture(1));
    writeOtherFilesEmpty();
    writeMoviesCsv("big.csv", 1000, 2000);
    const test::CliRun run =
        runHere({"import", "movies", "big.csv"}, shimEnvironment("MERLANTO_SHIM_NOTHING=1"));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(fs::file_size("nuevas.mto"), 2001u * 1431);
    EXPECT_FALSE(fs::exists("nuevas.mto.import"));
    EXPECT_EQ(runHere({"check"}).status, 0);
}

}  // namespace
}  // namespace merlanto
