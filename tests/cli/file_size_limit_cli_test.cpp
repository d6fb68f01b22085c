// The subcommands under a file-size limit (ulimit -f), which the system enforces with SIGXFSZ: the
// program is not killed by it; the write that goes beyond the limit fails as a full disk does
// (error 101), and what it had begun is taken back, so the shop's files and the folder are as
// they were, and an export that was there before stays whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli_run.h"
#include "shop_fixtures.h"
#include "store/file_steps.h"
#include "support/test_folder.h"

namespace merlanto::test {
namespace {

namespace fs = std::filesystem;

// A limit of 4 blocks (2 KB in bash's units of 512 bytes) for the program alone.
std::string limited(const std::string& arguments) {
    return "ulimit -f 4; \"$MERLANTO\" " + arguments;
}

TEST(UnderAFileSizeLimit, AnExportThatGoesBeyondItLeavesNoPieceAndTheOldFileWhole) {
    TestFolder folder;
    std::vector<MovieRecord> movies;
    for (int code = 1; code <= 40; ++code)
        movies.push_back(shopMovie(code, "Una pelicula", "Disponible"));
    writeRecords<MovieRecord>(MOVIES_FILE, movies);
    writeText("movies.csv", "the export of yesterday\n");
    const std::vector<std::string> before = filesIn(folder.path());

    const CliRun run = runScript(folder.path(), limited("export"));

    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "merlanto: cannot write movies.csv: write failed (disk full?) (error 101)\n");
    EXPECT_EQ(fileText("movies.csv"), "the export of yesterday\n");
    EXPECT_EQ(filesIn(folder.path()), before);
}

TEST(UnderAFileSizeLimit, AnImportThatGoesBeyondItIsCutBackAndLeavesNoNote) {
    TestFolder folder;
    writeSmallShop();
    std::string csv = "code,name\r\n";
    for (int code = 100; code < 160; ++code)
        csv += std::to_string(code) + ",Socio\r\n";
    writeText("socios.csv", csv);
    const Bytes members = readFileBytes(MEMBERS_FILE);
    const std::vector<std::string> before = filesIn(folder.path());

    const CliRun run = runScript(folder.path(), limited("import members socios.csv"));

    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "merlanto: cannot write socios.mto: write failed (disk full?) (error 101)\n");
    EXPECT_EQ(readFileBytes(MEMBERS_FILE), members);
    // The history was made for the import's line, and holds none.
    std::vector<std::string> after = before;
    after.insert(after.begin(), "merlanto.log");
    std::sort(after.begin(), after.end());
    EXPECT_EQ(filesIn(folder.path()), after);
    EXPECT_EQ(fileText("merlanto.log"), "");
}

}  // namespace
}  // namespace merlanto::test
