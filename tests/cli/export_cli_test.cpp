// merlanto export through the built program: the files it writes, byte for byte and as JSON,
// that it only reads the shop's files, and how it reports damaged ones and bad requests.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "cli_run.h"
#include "shop_fixtures.h"
#include "store/file_steps.h"
#include "support/test_folder.h"

namespace merlanto::test {
namespace {

namespace fs = std::filesystem;

// Every test starts from the small shop written anew. The folder is a member, so it exists before
// SetUp writes the files into it.
class Export : public testing::Test {
  protected:
    void SetUp() override { writeSmallShop(); }
    TestFolder folder;
};

TEST_F(Export, WritesUtf8CsvWithAHeaderAndQuotingWhereNeeded) {
    const CliRun run = runMerlanto(folder.path(), {"export"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // One line for each record file, in the order movies, games, members, with the number of
    // records written.
    EXPECT_EQ(run.out,
              "nuevas.mto: 3 records to movies.csv\n"
              "juegos.mto: 2 records to games.csv\n"
              "socios.mto: 2 records to members.csv\n");
    // The middle of each movie row, the same for all three: the cast, the rating 2 and the
    // quantity 3. The cast holds quotes and a comma, so it is quoted as a whole and its inner
    // quotes are doubled.
    const std::string movieTexts = ",\"Actor \"\"Uno\"\", Actriz Dos\",2,3,";
    // A field is quoted only when it holds a comma, a quote or a line break: the duration is, for
    // its line break, while the director with its accents is not. Empty texts, such as the title
    // of movie 9, leave nothing between the commas. Rows end in CR LF.
    EXPECT_EQ(fileText("movies.csv"),
              "code,title,year,genre,duration,director,cast,rating,quantity,price,status,"
              "renterCode,returnDate\r\n"
              "7,Titanic,1997,,\"98 min\r\nmás o menos\",Niño Ñandú" +
                  movieTexts +
                  "-700,Disponible,0,20240107\r\n"
                  "8,\"El año, \"\"final\"\"\",1998,,\"98 min\r\nmás o menos\",Niño Ñandú" +
                  movieTexts +
                  "-800,Alquilada,15,20240108\r\n"
                  "9,,1999,,\"98 min\r\nmás o menos\",Niño Ñandú" +
                  movieTexts + "-900,Disponible,0,20240109\r\n");
    // Negative codes and prices keep their sign, and the shading characters of the name come out
    // as UTF-8.
    EXPECT_EQ(fileText("games.csv"),
              "code,name,console,price,quantity,status\r\n"
              "3,Tetris,Consola 16 bits,-3,32767,Disponible\r\n"
              "-4,Pac-Man ░▒▓,Consola 16 bits,4,32767,Alquilado\r\n");
    // The phone and dni columns hold the largest and smallest 32-bit signed values, so a narrower
    // type or a lost sign on the way would show here.
    EXPECT_EQ(fileText("members.csv"),
              "code,name,dni,address,phone\r\n"
              "15,Ana López,2147483647,\"C/ Mayor, 1º\",-2147483648\r\n"
              "16,Luis Gil,2147483647,\"C/ Mayor, 1º\",-2147483648\r\n");
}

TEST_F(Export, WritesJsonArraysOfObjectsWithNumbersAsNumbers) {
    const CliRun run = runMerlanto(folder.path(), {"export", "--format", "json"});
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json movies = nlohmann::json::parse(fileText("movies.json"));
    ASSERT_TRUE(movies.is_array());
    ASSERT_EQ(movies.size(), 3u);
    EXPECT_EQ(movies[1]["title"], "El año, \"final\"");
    // A JSON number never equals a JSON string, so this also fails if the code is written as "15".
    EXPECT_EQ(movies[1]["renterCode"], 15);
    EXPECT_EQ(movies[0]["duration"], "98 min\r\nmás o menos");
    EXPECT_EQ(nlohmann::json::parse(fileText("games.json"))[1]["code"], -4);
    // The smallest 32-bit value is written as a subtraction because 2147483648 does not fit an
    // int, and the minus sign is applied only after the literal has its type.
    EXPECT_EQ(nlohmann::json::parse(fileText("members.json"))[0]["phone"], -2147483647 - 1);
}

TEST_F(Export, EmptyFilesGiveAHeaderOnlyAndAnEmptyArray) {
    // The files stay in place with zero bytes, which is an empty shop rather than one whose files
    // are missing.
    for (const std::string_view file : {MOVIES_FILE, GAMES_FILE, MEMBERS_FILE}) {
        writeFileBytes(file, {});
    }
    ASSERT_EQ(runMerlanto(folder.path(), {"export"}).status, 0);
    EXPECT_EQ(fileText("games.csv"), "code,name,console,price,quantity,status\r\n");
    ASSERT_EQ(runMerlanto(folder.path(), {"export", "--format", "json"}).status, 0);
    EXPECT_EQ(fileText("games.json"), "[]\n");
}

TEST_F(Export, OnlyReadsTheShopsFiles) {
    // Size and content would not show a rewrite with the same bytes; the modification time,
    // compared to the nanosecond at the end, does.
    struct stat before {};
    ::stat("nuevas.mto", &before);
    const Bytes movies = readFileBytes(MOVIES_FILE);
    // The export does not make its output folder: the same command fails while "out" is missing
    // and succeeds once it exists.
    ASSERT_EQ(runMerlanto(folder.path(), {"export", "--output", "out"}).status, 1);
    fs::create_directory("out");
    const CliRun run = runMerlanto(folder.path(), {"export", "--output", "out"});
    ASSERT_EQ(run.status, 0) << run.err;
    // The list has no merlanto.log, so an export leaves no trace in the history either.
    EXPECT_EQ(filesIn(folder.path()),
              (std::vector<std::string>{"juegos.mto", "nuevas.mto", "out", "socios.mto"}));
    EXPECT_EQ(filesIn("out"), (std::vector<std::string>{"games.csv", "members.csv", "movies.csv"}));
    EXPECT_EQ(readFileBytes(MOVIES_FILE), movies);
    struct stat after {};
    ::stat("nuevas.mto", &after);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

TEST_F(Export, ATornEndAndOverlongLengthsAreReportedAndTheWholeRecordsExported) {
    Bytes movies = readFileBytes(MOVIES_FILE);
    // This byte holds the length of the title. 250 is more than the field's 200 characters, so the
    // export must stop at 200 and not read on into the next field. Records are counted from 0 in
    // the message, so the second movie is record 1.
    movies[MovieRecord::size + 828] = 250;  // the second movie's title
    // Fewer bytes than a record needs, as a write that was cut off leaves them.
    movies.insert(movies.end(), 100, 0x41);
    writeFileBytes(MOVIES_FILE, movies);
    const CliRun run = runMerlanto(folder.path(), {"export"});
    // Both findings are warnings: the whole records were exported, so the status is still 0.
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err,
              "nuevas.mto: record 1: title: length byte 250 is beyond the field's 200 "
              "characters; its 200 characters are exported\n"
              "nuevas.mto: 100 bytes after the last whole record (a torn write) are not "
              "exported\n");
    const std::string csv = fileText("movies.csv");
    // The line break inside each duration makes two lines of a row, 7 in all. A row made from the
    // 100 loose bytes would raise the count.
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 1 + 3 * 2);  // header, 3 rows of 2 lines
    // The damage is reported but not repaired in the shop's file.
    EXPECT_EQ(readFileBytes(MOVIES_FILE), movies);
}

// A request that must fail before anything is written, with its status and message.
struct BadShop {
    const char* name;
    std::vector<std::string> arguments;
    int status;
    const char* error;  // all of standard error
};

void PrintTo(const BadShop& c, std::ostream* out) {
    *out << c.name;
}

class ExportOfABadShop : public testing::TestWithParam<BadShop> {};

TEST_P(ExportOfABadShop, SaysWhyAndWritesNothing) {
    TestFolder folder;
    writeSmallShop();
    fs::create_directory("shelf");
    writeText("a-file", "x");
    // Listed after "shelf" and "a-file" are made, so these belong to the state that must stay.
    const std::vector<std::string> before = filesIn(folder.path());
    const CliRun run = runMerlanto(folder.path(), GetParam().arguments);
    EXPECT_EQ(run.status, GetParam().status);
    EXPECT_EQ(run.err, GetParam().error);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(filesIn(folder.path()), before);
    EXPECT_EQ(filesIn("shelf"), std::vector<std::string>{});
}

// A bad --output gives status 1 and one line. A bad -C counts as a mistake in the command line, so
// it gives status 2 and the hint about --help.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExportOfABadShop,
    testing::Values(BadShop{"missing_output_folder",
                            {"export", "--output", "nowhere"},
                            1,
                            "merlanto: --output nowhere: folder not found\n"},
                    BadShop{"missing_folder_on_the_way",
                            {"export", "--output", "nowhere/out"},
                            1,
                            "merlanto: --output nowhere/out: folder not found\n"},
                    BadShop{"output_that_is_a_file",
                            {"export", "--output", "a-file"},
                            1,
                            "merlanto: --output a-file: not a folder\n"},
                    BadShop{"missing_shop_folder",
                            {"export", "-C", "nowhere"},
                            2,
                            "merlanto: -C nowhere: folder not found\n"
                            "Try 'merlanto export --help' for more information.\n"}),
    [](const testing::TestParamInfo<BadShop>& testCase) {
        return std::string(testCase.param.name);
    });

// The counter creates a missing record file empty at its start; the export takes it as empty
// already, so every export has its three files.
TEST(ExportOfAShopWithMissingFiles, WritesEmptyFilesForThem) {
    TestFolder folder;
    writeSmallShop();
    // The movies file stays, so one run shows both kinds of line: a file that was read and files
    // taken as empty.
    fs::remove(MEMBERS_FILE);
    fs::remove(GAMES_FILE);
    const CliRun run = runMerlanto(folder.path(), {"export"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out,
              "nuevas.mto: 3 records to movies.csv\n"
              "juegos.mto: missing, so taken as empty: 0 records to games.csv\n"
              "socios.mto: missing, so taken as empty: 0 records to members.csv\n");
    EXPECT_EQ(fileText("members.csv"), "code,name,dni,address,phone\r\n");
    EXPECT_EQ(fileText("games.csv"), "code,name,console,price,quantity,status\r\n");
    // Taking the file as empty must not create it.
    EXPECT_FALSE(fs::exists(MEMBERS_FILE));

    // A folder without a single record file. The program runs in its parent, so this also shows
    // that without --output the export goes to the folder given with -C.
    fs::create_directory("empty");
    const CliRun json = runMerlanto(folder.path(), {"-C", "empty", "export", "--format", "json"});
    EXPECT_EQ(json.status, 0) << json.err;
    for (const char* name : {"empty/movies.json", "empty/games.json", "empty/members.json"}) {
        EXPECT_EQ(fileText(name), "[]\n") << name;
    }
    EXPECT_EQ(filesIn("empty"),
              (std::vector<std::string>{"games.json", "members.json", "movies.json"}));
}

// The games and members files are missing here too, but that alone is no error; only the folder
// under the movies' name stops the export, and no movies.csv is left behind.
TEST(ExportOfAFolderInAFilesPlace, SaysItIsAFolder) {
    TestFolder folder;
    fs::create_directory(MOVIES_FILE);
    const CliRun run = runMerlanto(folder.path(), {"export"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "merlanto: cannot open nuevas.mto: is a folder (error 5)\n");
    EXPECT_FALSE(fs::exists("movies.csv"));
}

}  // namespace
}  // namespace merlanto::test
