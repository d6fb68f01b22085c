// merlanto import through the built program: what a good file appends, the round trip from an
// export into an empty folder, and a table of bad files, none of which changes a record file.
#include <gtest/gtest.h>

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

const char* const movieHeader =
    "code,title,year,genre,duration,director,cast,rating,quantity,price,status,renterCode,"
    "returnDate\r\n";

// The exported files are named after the kinds, so one word serves as the import's argument and as
// the file name. The shop's path is given in full because a relative one would be looked up from
// the folder named by -C.
TEST(ImportRoundTrip, ExportThenImportIntoAnEmptyFolderGivesTheSameBytes) {
    TestFolder folder;
    writeSmallShop();
    ASSERT_EQ(runMerlanto(folder.path(), {"export"}).status, 0);
    // The folder must exist before the import runs, since -C does not create it.
    fs::create_directory("empty");
    for (const char* kind : {"movies", "games", "members"}) {
        const CliRun run = runMerlanto(folder.path(), {"import", "-C", "empty", kind,
                                                       (folder.path() / kind).string() + ".csv"});
        EXPECT_EQ(run.status, 0) << run.err;
    }
    // Whole files are compared byte for byte, so a number, text or padding byte lost on the way
    // through CSV shows up here.
    for (const std::string_view file : {MOVIES_FILE, GAMES_FILE, MEMBERS_FILE}) {
        EXPECT_EQ(readFileBytes(fs::path("empty") / file), readFileBytes(file)) << file;
    }
}

TEST(ImportRoundTrip, RemnantsPastTheTextsAreTheOnlyDifference) {
    TestFolder folder;
    // The second argument is the byte that fills the space past each text: 0xEE in one record and
    // a blank in the other. CSV carries only the texts, so these bytes cannot come back.
    writeFileBytes(MOVIES_FILE, joined({movieFixture(1, 0xEE), movieFixture(2, 0x20)}));
    writeFileBytes(GAMES_FILE, {});
    writeFileBytes(MEMBERS_FILE, {});
    ASSERT_EQ(runMerlanto(folder.path(), {"export"}).status, 0);
    fs::create_directory("empty");
    // The path starts with .. because it is resolved after -C has moved into the empty folder.
    ASSERT_EQ(
        runMerlanto(folder.path(), {"import", "-C", "empty", "movies", "../movies.csv"}).status, 0);
    // The import writes zeros past each text, as the fixture without remnants has them.
    EXPECT_EQ(readFileBytes("empty/nuevas.mto"), joined({movieFixture(1), movieFixture(2)}));
}

TEST(Import, AppendsAfterTheRecordsThereAndMissingColumnsTakeNewEntryValues) {
    TestFolder folder;
    writeSmallShop();
    const Bytes before = readFileBytes(MOVIES_FILE);
    // The columns stand in another order than in the record, so they must be matched by name. The
    // quoted title has a comma inside, which must not split the field.
    writeText("new.csv", "title,code,rating\r\nNueva,70,4\r\n\"Otra, más\",71,1\r\n");
    const CliRun run = runMerlanto(folder.path(), {"import", "movies", "new.csv"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "nuevas.mto: 2 records appended (records 3 to 4)\n");

    // The expected record starts from zeros, and only the status is set besides the columns given:
    // a movie entered without one is Disponible.
    MovieRecord first{};
    first.code = 70;
    first.rating = 4;
    first.title.assign("Nueva");
    first.status.assign("Disponible");
    // The second record starts as a copy, so it takes over the Disponible status and the zeros.
    MovieRecord second = first;
    second.code = 71;
    second.rating = 1;
    // The record files hold code page 437, where á is the single byte 0xA0, while the CSV gives it
    // as two bytes of UTF-8. The escape ends before the s, which is not a hexadecimal digit.
    second.title.assign("Otra, m\xA0s");
    Bytes expected = before;
    for (const MovieRecord& movie : {first, second}) {
        const auto bytes = movie.encode();
        expected.insert(expected.end(), bytes.begin(), bytes.end());
    }
    // The old bytes come first in the expected file, so this also proves that the three movies
    // already there were not touched.
    EXPECT_EQ(readFileBytes(MOVIES_FILE), expected);

    // One history line tells where the batch went.
    const nlohmann::json entry = nlohmann::json::parse(fileText("merlanto.log"));
    EXPECT_EQ(entry["action"], "import");
    EXPECT_EQ(entry["record"], 3);
    EXPECT_EQ(entry["records"], 2);
    EXPECT_EQ(entry["source"], "new.csv");
}

TEST(Import, AUtf8ByteOrderMarkAsSpreadsheetsWriteItIsAccepted) {
    TestFolder folder;
    // The literal is split after the mark because a hexadecimal escape takes every hexadecimal
    // digit that follows, and the c of code would be read as part of \xBF.
    writeText("members.csv",
              "\xEF\xBB\xBF"
              "code,name\r\n5,Eva\r\n");
    const CliRun run = runMerlanto(folder.path(), {"import", "members", "members.csv"});
    EXPECT_EQ(run.status, 0) << run.err;
    MemberRecord eva{};
    eva.code = 5;
    eva.name.assign("Eva");
    const auto bytes = eva.encode();
    // No shop was written here, so the import also has to create the members file, and the record
    // becomes its only content.
    EXPECT_EQ(readFileBytes(MEMBERS_FILE), Bytes(bytes.begin(), bytes.end()));
}

TEST(Import, AHeaderWithoutRowsAppendsNothing) {
    TestFolder folder;
    writeSmallShop();
    const Bytes before = readFileBytes(GAMES_FILE);
    writeText("games.csv", "code,name\r\n");
    const CliRun run = runMerlanto(folder.path(), {"import", "games", "games.csv"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "juegos.mto: 0 records appended\n");
    EXPECT_EQ(readFileBytes(GAMES_FILE), before);
    // An import that appends nothing leaves no trace in the history either, and the log is not
    // even created.
    EXPECT_FALSE(fs::exists("merlanto.log"));
}

struct BadFile {
    const char* name;
    const char* kind;
    // This is a std::string and not a plain pointer because one case holds zero bytes and others
    // are built at run time.
    std::string csv;
    std::string errors;  // all of standard error
};

// GoogleTest finds this function through the type's namespace and prints the case by name. Without
// it a failure would dump the raw bytes of the object.
void PrintTo(const BadFile& c, std::ostream* out) {
    *out << c.name;
}

class ImportOfABadFile : public testing::TestWithParam<BadFile> {};

// Against a shop with its files, and against an empty folder where nothing may be created.
TEST_P(ImportOfABadFile, ReportsEachProblemAndChangesNoFile) {
    for (const bool emptyFolder : {false, true}) {
        TestFolder folder;
        if (!emptyFolder) writeSmallShop();
        // The folder is made before the listing is taken, so it counts as there from the start.
        // The bad file is written into it afterwards and does not show, because the listing covers
        // the top level only. Any difference at the end therefore comes from the program.
        fs::create_directory("shelf");
        const std::vector<std::string> files = filesIn(folder.path());
        // In the empty folder there is no record file to read. There the unchanged listing alone
        // proves that none was created.
        const Bytes movies = emptyFolder ? Bytes{} : readFileBytes(MOVIES_FILE);
        const Bytes games = emptyFolder ? Bytes{} : readFileBytes(GAMES_FILE);
        writeText("shelf/bad.csv", GetParam().csv);
        const CliRun run = runMerlanto(folder.path(), {"import", GetParam().kind, "shelf/bad.csv"});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        // Standard error is compared whole, so an extra, missing or reordered message fails the
        // case.
        EXPECT_EQ(run.err, GetParam().errors);
        EXPECT_EQ(filesIn(folder.path()), files);
        if (!emptyFolder) {
            EXPECT_EQ(readFileBytes(MOVIES_FILE), movies);
            EXPECT_EQ(readFileBytes(GAMES_FILE), games);
        }
    }
}

// This closing line fits one problem only. Cases with more spell out their own count.
const std::string nothing = "shelf/bad.csv: 1 problem; nothing was imported\n";

const std::string notUtf8 =
    "shelf/bad.csv: the file is not UTF-8; save it as UTF-8 (in a spreadsheet: CSV UTF-8) and "
    "import it again\n";

// The argument begins with the row number, and the header is row 1: "2: column dni: ..." becomes
// "shelf/bad.csv:2: column dni: ...", followed by the closing line.
std::string oneProblem(const std::string& line) {
    return "shelf/bad.csv:" + line + "\n" + nothing;
}

// The cases sit just past their limits where there is one: 101 characters for a field of 100,
// 4294967296 for 32 bits, 40000 for a 16-bit code that ends at 32767. An open quote is reported on
// the row where it opens, row 3, although the rest of the file is swallowed by it. Positions count
// characters and not bytes. The UTF-16 text is given its length of 14, two bytes of mark and six
// characters of two bytes each, because a plain literal would stop at its first zero byte.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImportOfABadFile,
    testing::Values(
        BadFile{"empty_file", "movies", "",
                oneProblem("1: the file is empty; its first row must name the columns")},
        BadFile{"only_a_bom", "movies", "\xEF\xBB\xBF",
                oneProblem("1: the file is empty; its first row must name the columns")},
        BadFile{"wrong_header", "movies", "code,titel,rating\r\n1,A,1\r\n",
                "shelf/bad.csv:1: column titel: not a column of movies (the columns are "
                "code,title,year,genre,duration,director,cast,rating,quantity,price,status,"
                "renterCode,returnDate)\n" +
                    nothing},
        BadFile{"header_of_another_kind", "games", "code,title,rating\r\n",
                "shelf/bad.csv:1: column title: not a column of games (the columns are "
                "code,name,console,price,quantity,status)\n"
                "shelf/bad.csv:1: column rating: not a column of games (the columns are "
                "code,name,console,price,quantity,status)\n"
                "shelf/bad.csv: 2 problems; nothing was imported\n"},
        BadFile{"required_column_missing", "movies", "code,title\r\n1,A\r\n",
                oneProblem("1: column rating: missing, and every record needs one")},
        BadFile{"column_named_twice", "members", "code,name,name\r\n",
                oneProblem("1: column name: named twice")},
        BadFile{"header_with_a_bad_quote", "members", "code,\"name\r\n",
                oneProblem("1: a quoted field opened on this row is never closed")},
        BadFile{"unbalanced_quotes", "members", "code,name\r\n1,Ana\r\n2,\"Luis\r\n3,Eva\r\n",
                oneProblem("3: a quoted field opened on this row is never closed")},
        BadFile{"line_of_a_megabyte", "members",
                "code,name\r\n1," + std::string(std::size_t{1024} * 1024, 'x') + "\r\n2,Eva\r\n",
                oneProblem("2: the row is longer than 65536 bytes")},
        BadFile{"invalid_utf8", "members", "code,name\r\n1,Mu\xF1oz\r\n",
                oneProblem("2: column name: not valid UTF-8 at character 3") + notUtf8},
        BadFile{"utf16_from_a_spreadsheet", "members",
                std::string("\xFF\xFE"
                            "c\0o\0d\0e\0\r\0\n\0",
                            14),
                "shelf/bad.csv:1: column \uFFFD\uFFFDc o d e : not a column of members (the "
                "columns are code,name,dni,address,phone)\n"
                "shelf/bad.csv:1: column code: missing, and every record needs one\n"
                "shelf/bad.csv: 2 problems; nothing was imported\n" +
                    notUtf8},
        BadFile{"no_code_page_437_byte", "members", "code,name\r\n1,5 €\r\n",
                oneProblem("2: column name: character 3 (U+20AC \"€\") has no code page 437 byte")},
        BadFile{"text_longer_than_its_field", "members",
                "code,name\r\n1," + std::string(101, 'n') + "\r\n",
                oneProblem("2: column name: 101 characters, the field holds 100")},
        BadFile{"number_with_letters", "members", "code,name,dni\r\n1,Ana,12abc\r\n",
                oneProblem("2: column dni: \"12abc\" is not a whole number")},
        BadFile{"number_beyond_32_bits", "members", "code,name,phone\r\n1,Ana,4294967296\r\n",
                oneProblem("2: column phone: \"4294967296\" is out of range (-2147483648 to "
                           "2147483647)")},
        BadFile{"game_code_beyond_16_bits", "games", "code,name\r\n40000,Doom\r\n",
                oneProblem("2: column code: \"40000\" is out of range (-32768 to 32767)")},
        BadFile{"rating_the_counter_refuses", "movies", "code,rating\r\n1,9\r\n",
                oneProblem("2: column rating: \"9\" is out of range (1 to 4)")},
        BadFile{"status_the_program_never_writes", "movies",
                "code,rating,status\r\n1,1,Perdida\r\n",
                oneProblem("2: column status: \"Perdida\" is not a status the program writes "
                           "(Disponible or Alquilada)")},
        BadFile{"empty_required_cell", "games", "code,name\r\n,Doom\r\n",
                oneProblem("2: column code: empty, but every record needs one")},
        BadFile{"too_few_fields", "games", "code,name,price\r\n1,Doom\r\n",
                oneProblem("2: 2 fields where the header has 3")},
        BadFile{"good_rows_then_one_bad_at_the_end", "games",
                "code,name\r\n1,A\r\n2,B\r\n3,C\r\n4,\"D\"x\r\n",
                oneProblem("5: text after the closing quote of a field")},
        BadFile{"every_bad_row_reported", "members",
                "code,name,dni\r\nx,Ana,1\r\n2,Luis,y\r\n3,Eva,3\r\nz,Ot\xF1o,w\r\n",
                "shelf/bad.csv:2: column code: \"x\" is not a whole number\n"
                "shelf/bad.csv:3: column dni: \"y\" is not a whole number\n"
                "shelf/bad.csv:5: column code: \"z\" is not a whole number\n"
                "shelf/bad.csv:5: column name: not valid UTF-8 at character 3\n"
                "shelf/bad.csv:5: column dni: \"w\" is not a whole number\n"
                "shelf/bad.csv: 5 problems; nothing was imported\n" +
                    notUtf8}),
    [](const testing::TestParamInfo<BadFile>& testCase) {
        // GoogleTest builds the test's name from this, so a case name must be unique and may hold
        // only letters, digits and underscores.
        return std::string(testCase.param.name);
    });

struct UnreadableFile {
    const char* name;
    const char* file;
    std::string error;
};

void PrintTo(const UnreadableFile& c, std::ostream* out) {
    *out << c.name;
}

class ImportOfAnUnreadableFile : public testing::TestWithParam<UnreadableFile> {};

TEST_P(ImportOfAnUnreadableFile, SaysWhyWithStatusOne) {
    TestFolder folder;
    // The folder is made for every case, though only one names it, so that the listing at the end
    // is the same for all.
    fs::create_directory("folder.csv");
    const CliRun run = runMerlanto(folder.path(), {"import", "movies", GetParam().file});
    EXPECT_EQ(run.status, 1);
    // A missing file and a missing folder on the way to it give the same message and error number.
    // A folder given as the file is told apart.
    EXPECT_EQ(run.err, GetParam().error);
    EXPECT_EQ(filesIn(folder.path()), std::vector<std::string>{"folder.csv"});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ImportOfAnUnreadableFile,
    testing::Values(UnreadableFile{"missing", "nope.csv",
                                   "merlanto: cannot open nope.csv: file not found (error 2)\n"},
                    UnreadableFile{
                        "missing_folder", "nowhere/nope.csv",
                        "merlanto: cannot open nowhere/nope.csv: file not found (error 2)\n"},
                    UnreadableFile{"a_folder", "folder.csv",
                                   "merlanto: cannot open folder.csv: is a folder (error 5)\n"}),
    [](const testing::TestParamInfo<UnreadableFile>& testCase) {
        return std::string(testCase.param.name);
    });

TEST(Import, AMissingShopFolderIsABadArgument) {
    TestFolder folder;
    writeText("a.csv", "code,name\r\n1,A\r\n");
    const CliRun run = runMerlanto(folder.path(), {"import", "-C", "nowhere", "games", "a.csv"});
    // Status 2 marks a wrong argument, where a file that cannot be read or imported gives 1. The
    // listing below shows that the folder was not created.
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(filesIn(folder.path()), std::vector<std::string>{"a.csv"});
}

}  // namespace
}  // namespace merlanto::test
