// Export, check and history of a shop the user may only read: files without write permission
// in a folder without it, on a disk mounted read-only (which binds a root user too). They work
// as on any shop and leave every file as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli_run.h"
#include "shop_fixtures.h"
#include "store/file_steps.h"
#include "store/history_log.h"
#include "support/isolated_run.h"
#include "support/test_folder.h"

namespace merlanto::test {
namespace {

namespace fs = std::filesystem;

// One command line and what it must give. The name becomes the last part of the test's name, so it
// must be unique and hold only letters, digits and underscores.
struct ReadOnlyRun {
    const char* name;
    // The word "OUT" stands for the output folder, whose path is known only once the test runs.
    std::vector<std::string> arguments;  // run in the read-only shop
    int status;
    const char* outStart;  // what standard output starts with
};

// GoogleTest finds this by its name and the argument's type, and uses it to show the parameter;
// without it, it would print the struct's raw bytes.
void PrintTo(const ReadOnlyRun& c, std::ostream* out) {
    *out << c.name;
}

class OnAReadOnlyShop : public testing::TestWithParam<ReadOnlyRun> {};

// The checks inside the function given to outcomeInChild throw what went wrong instead of using
// GoogleTest's macros: a failure recorded in a child process would stay in the child's memory.
void expect(bool holds, const std::string& what) {
    if (!holds) throw std::runtime_error(what);
}

TEST_P(OnAReadOnlyShop, WorksAndChangesNothing) {
    TestFolder folder;
    // The exports go beside the shop, not into it, so this folder stays writable when the shop's
    // disk does not.
    const fs::path outputs = folder.path() / "out";
    fs::create_directory(outputs);
    const ReadOnlyRun& c = GetParam();
    const std::string outcome = outcomeInChild([&] {
        mountPrivateDisk(folder.path() / "shop", "size=1m");
        writeSmallShop();
        // One rental of movie 7, written while the disk still takes writes; the history case
        // expects its time at the start of the output.
        writeText(std::string(HISTORY_FILE),
                  "{\"time\":\"2024-05-01T10:00:00\",\"action\":\"rental\",\"file\":\"nuevas.mto\","
                  "\"record\":0,\"after\":{\"code\":7,\"renterCode\":15}}\n");
        const fs::path shop = fs::current_path();
        std::vector<std::pair<std::string, std::vector<std::uint8_t>>> before;
        for (const std::string name : {"nuevas.mto", "juegos.mto", "socios.mto"}) {
            before.emplace_back(name, readFileBytes(name));
            fs::permissions(name,
                            fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        }
        fs::permissions(shop, fs::perms::owner_read | fs::perms::owner_exec |
                                  fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
        // This comes last: on a read-only disk neither the files could be written nor the
        // permissions above be changed.
        makeDiskReadOnly(shop);
        std::vector<std::string> arguments = c.arguments;
        for (std::string& argument : arguments) {
            if (argument == "OUT") argument = outputs.string();
        }
        // Listed just before the run, so a lock, log or temporary file left behind by the command
        // would show as a difference.
        const std::vector<std::string> filesBefore = filesIn(shop);
        const CliRun run = runMerlanto(shop, arguments);
        expect(run.status == c.status, "status " + std::to_string(run.status) + ": " + run.err);
        // rfind with position 0 looks only at the very start, so this is a test for a prefix.
        expect(run.out.rfind(c.outStart, 0) == 0, "printed " + run.out);
        expect(filesIn(shop) == filesBefore, "the folder's files changed");
        for (const auto& [name, bytes] : before)
            expect(readFileBytes(name) == bytes, name + " changed");
    });
    // An outcome starting with "skip: " is no failure: the test is skipped and the checks below do
    // not run.
    if (outcome.rfind("skip: ", 0) == 0) GTEST_SKIP() << outcome;
    EXPECT_EQ(outcome, "done");
    if (c.arguments[0] == "export") {
        // The two export cases write different formats, so either file will do.
        EXPECT_TRUE(fs::exists(outputs / "movies.csv") || fs::exists(outputs / "movies.json"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OnAReadOnlyShop,
    testing::Values(ReadOnlyRun{"export_csv", {"export", "--output", "OUT"}, 0, "nuevas.mto: 3"},
                    ReadOnlyRun{"export_json",
                                {"export", "--format", "json", "--output", "OUT"},
                                0,
                                "nuevas.mto: 3"},
                    ReadOnlyRun{"check", {"check"}, 0, "socios.mto: 2 whole records"},
                    ReadOnlyRun{"history", {"history", "--movie", "7"}, 0, "2024-05-01T10:00:00"}),
    [](const testing::TestParamInfo<ReadOnlyRun>& testCase) { return testCase.param.name; });

}  // namespace
}  // namespace merlanto::test
