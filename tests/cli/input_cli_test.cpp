// merlanto import from the standard input and from a FIFO, as a shell gives them: the bytes
// arrive in pieces and late, can be read only once, and are kept in a scratch file that no way
// out of the program leaves in the shop's folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli_run.h"
#include "shop_fixtures.h"
#include "store/file_steps.h"
#include "store/history_log.h"
#include "support/test_folder.h"

namespace merlanto::test {
namespace {

namespace fs = std::filesystem;

// The names are in alphabetical order, as the listings they are compared with.
const std::vector<std::string> shopFiles{"juegos.mto", "nuevas.mto", "socios.mto"};

// The codes come in file order, so the tests see both what was appended and where. The small shop
// gives 7, 8 and 9.
std::vector<std::int32_t> movieCodes() {
    std::vector<std::int32_t> codes;
    for (const MovieRecord& movie : readRecords<MovieRecord>(MOVIES_FILE))
        codes.push_back(movie.code);
    return codes;
}

class ImportFromAStream : public testing::Test {
  protected:
    void SetUp() override { writeSmallShop(); }
    TestFolder folder;
};

TEST_F(ImportFromAStream, TheStandardInputIsReadInPiecesAndLate) {
    // The pieces break in the middle of the word rating and between a carriage return and its line
    // feed. A reader that took each piece for whole rows, or each carriage return for a row's end,
    // would fail here. The pauses make it likely that the pieces arrive in separate reads.
    const CliRun run = runScript(folder.path(),
                                 "{ printf 'code,rat'; sleep 0.05; printf 'ing\\r\\n70,1\\r'; "
                                 "sleep 0.05; printf '\\n71,2\\r\\n'; } | \"$MERLANTO\" import "
                                 "movies -");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "nuevas.mto: 2 records appended (records 3 to 4)\n");
    EXPECT_EQ(movieCodes(), (std::vector<std::int32_t>{7, 8, 9, 70, 71}));
    const nlohmann::json entry = nlohmann::json::parse(fileText(std::string(HISTORY_FILE)));
    EXPECT_EQ(entry["source"], "<stdin>");
    EXPECT_EQ(entry["codes"], nlohmann::json::parse("[[70,71]]"));
    std::vector<std::string> files = shopFiles;
    // The log sorts between juegos.mto and nuevas.mto. It is the only new name allowed, so a
    // scratch file left behind would fail the comparison.
    files.insert(files.begin() + 1, "merlanto.log");
    EXPECT_EQ(filesIn(folder.path()), files);
}

TEST_F(ImportFromAStream, MoreThanAPipeHoldsIsReadWhole) {
    std::string csv = "code,rating,title\r\n";
    // The 3000 rows of 50 or 51 bytes come to about 150 KB, more than the 64 KiB a Linux pipe
    // holds by default, so cat has to wait until the program reads on.
    for (int code = 100; code < 3100; ++code)
        csv += std::to_string(code) + ",1,Una pelicula con un titulo largo de verdad\r\n";
    // The file lies beside the shop's folder and not in it, which is why it is removed by hand
    // below.
    writeText("../big.csv", csv);
    const CliRun run = runScript(folder.path(), "cat ../big.csv | \"$MERLANTO\" import movies -");
    fs::remove("../big.csv");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "nuevas.mto: 3000 records appended (records 3 to 3002)\n");
    EXPECT_EQ(movieCodes().size(), 3003u);
    EXPECT_EQ(movieCodes().back(), 3099);
}

TEST_F(ImportFromAStream, ABadFileFromTheStandardInputIsNamedAndNothingWritten) {
    const Bytes movies = readFileBytes(MOVIES_FILE);
    const CliRun run = runScript(
        folder.path(), "printf 'code,rating\\r\\n70,9\\r\\n' | \"$MERLANTO\" import movies -");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "<stdin>:2: column rating: \"9\" is out of range (1 to 4)\n"
              "<stdin>: 1 problem; nothing was imported\n");
    EXPECT_EQ(readFileBytes(MOVIES_FILE), movies);
    // No log is among the files, so a refused import leaves no history entry.
    EXPECT_EQ(filesIn(folder.path()), shopFiles);
}

TEST_F(ImportFromAStream, AFifoIsReadOnceForBothReadings) {
    // Opening the FIFO a second time would wait for a writer that is gone. The timeout then ends
    // the program with status 124 and the test fails instead of hanging. The program's status is
    // saved before wait and rm can replace it. The second -C is an absolute path because the first
    // has already moved one folder up.
    const CliRun run = runScript(folder.path(),
                                 "mkfifo in.fifo || exit 9; timeout 10 sh -c \"exec >in.fifo; "
                                 "printf 'code,rating\\r\\n'; sleep 0.05; printf '80,4\\r\\n'\" & "
                                 "timeout 10 \"$MERLANTO\" -C .. import -C \"$PWD\" movies "
                                 "in.fifo; status=$?; wait; rm in.fifo; exit $status");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "nuevas.mto: 1 record appended (record 3)\n");
    EXPECT_EQ(movieCodes(), (std::vector<std::int32_t>{7, 8, 9, 80}));
}

struct NamedPipe {
    const char* name;
    std::string script;
    std::string source;  // as the history names it
};

void PrintTo(const NamedPipe& c, std::ostream* out) {
    *out << c.name;
}

// The plain fixture supplies the folder and the small shop, and WithParamInterface adds the
// parameter to it, so the set-up is not written twice.
class APipeGivenByItsName : public ImportFromAStream,
                            public testing::WithParamInterface<NamedPipe> {};

TEST_P(APipeGivenByItsName, IsReadOnceAsTheStandardInputIs) {
    const CliRun run = runScript(folder.path(), GetParam().script);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "nuevas.mto: 2 records appended (records 3 to 4)\n");
    EXPECT_EQ(movieCodes(), (std::vector<std::int32_t>{7, 8, 9, 70, 71}));
    const nlohmann::json entry = nlohmann::json::parse(fileText(std::string(HISTORY_FILE)));
    // The history keeps the path as it was given, so even /dev/stdin is not turned into <stdin>.
    EXPECT_EQ(entry["source"], GetParam().source);
}

// The first script needs bash, which alone of the common shells' plain sh forms knows <( ). It
// opens the pipe as descriptor 7, which the program inherits and reaches by path.
INSTANTIATE_TEST_SUITE_P(
    Cases, APipeGivenByItsName,
    testing::Values(NamedPipe{"process_substitution",
                              "exec 7< <(printf 'code,rating\\r\\n70,1\\r\\n71,2\\r\\n'); "
                              "\"$MERLANTO\" import movies /dev/fd/7",
                              "/dev/fd/7"},
                    NamedPipe{
                        "dev_stdin",
                        "printf 'code,rating\\r\\n70,1\\r\\n71,2\\r\\n' | \"$MERLANTO\" import "
                        "movies /dev/stdin",
                        "/dev/stdin"}),
    [](const testing::TestParamInfo<NamedPipe>& testCase) {
        return std::string(testCase.param.name);
    });

// The pipe lives in a temporary folder of its own, so it never shows in the listings. The writer
// sends the header and then holds the pipe open, which keeps the import waiting when it is listed
// and killed. With exec, sleep takes over the writer's process, so the kill reaches it.
TEST_F(ImportFromAStream, TheScratchCopyIsNeverInTheFolderEvenWhenTheImportIsKilled) {
    // The import waits for the rest of its input; meanwhile the folder holds the shop's files
    // only, and after a kill -9 too.
    const CliRun run = runScript(
        folder.path(),
        "pipe=$(mktemp -d)/in; mkfifo \"$pipe\"; "
        "( printf 'code,rating\\r\\n'; exec sleep 5 ) >\"$pipe\" & writer=$!; "
        "\"$MERLANTO\" import movies - <\"$pipe\" & pid=$!; "
        "sleep 0.5; ls -A; kill -9 $pid; kill $writer; wait; ls -A; rm -r \"${pipe%/in}\"");
    // The three names appear twice, once while the import waits and once after the kill. ls -A
    // shows names with a leading dot too, so a hidden scratch file would be seen.
    EXPECT_EQ(run.out, "juegos.mto\nnuevas.mto\nsocios.mto\njuegos.mto\nnuevas.mto\nsocios.mto\n");
}

}  // namespace
}  // namespace merlanto::test
