// The faults of the command line that a check of the shop's data outside the screen found, one
// table each: codes read as decimal everywhere, control characters of files and arguments made
// visible in every message, an import that cannot note itself in the history, and output that
// cannot be written. Each case gives its message and status and leaves the shop's files as
// they were.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <ostream>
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

// No byte that a terminal takes for a command: nothing below 0x20 but the line ends, no DEL,
// and no C1 control (U+0080 to U+009F, C2 80 to C2 9F in UTF-8).
::testing::AssertionResult printable(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        if ((c < 0x20 && c != '\n') || c == 0x7F || (c == 0xC2 && next >= 0x80 && next <= 0x9F)) {
            return ::testing::AssertionFailure()
                   << "byte " << int(c) << " at " << i << ": " << text;
        }
    }
    return ::testing::AssertionSuccess();
}

// Movies 56 and 70 with a rental each in the history, as the counter writes them.
void shopWithTwoRentals() {
    writeSmallShop();
    writeRecords<MovieRecord>(MOVIES_FILE, {shopMovie(56, "Cincuenta y seis", "Disponible"),
                                            shopMovie(70, "Setenta", "Disponible")});
    MovieRecord movie{};
    for (const std::int32_t code : {56, 70}) {
        scanRecords(MOVIES_FILE, movie, [&](MovieScan& scan) {
            if (movie.code != code) return ScanStep::next;
            movie.status.assign(MOVIE_RENTED);
            movie.renterCode = 15;
            EXPECT_TRUE(scan.rewriteInPlace());
            return ScanStep::stop;
        });
    }
}

struct DecimalCase {
    const char* name;
    std::vector<std::string> arguments;
    std::vector<std::string> titles;  // of the movies in the lines printed
};

void PrintTo(const DecimalCase& c, std::ostream* out) {
    *out << c.name;
}

class DecimalCodes : public testing::TestWithParam<DecimalCase> {};

TEST_P(DecimalCodes, AreReadAsTheImportReadsThem) {
    TestFolder folder;
    shopWithTwoRentals();
    std::vector<std::string> arguments{"history"};
    arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    const CliRun run = runMerlanto(folder.path(), arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<std::string> titles;
    for (const std::string movie : {"Cincuenta y seis", "Setenta"}) {
        if (run.out.find("\"" + movie + "\"") != std::string::npos) titles.push_back(movie);
    }
    EXPECT_EQ(titles, GetParam().titles) << run.out;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DecimalCodes,
    testing::Values(DecimalCase{"a_leading_zero_is_no_octal", {"--movie", "070"}, {"Setenta"}},
                    DecimalCase{"plain", {"--movie", "56"}, {"Cincuenta y seis"}},
                    DecimalCase{"octal_of_56_is_not_56",
                                {"--movie", "070", "--since", "2000-01-01"},
                                {"Setenta"}},
                    DecimalCase{"a_member_with_leading_zeros",
                                {"--member", "0015"},
                                {"Cincuenta y seis", "Setenta"}}),
    [](const testing::TestParamInfo<DecimalCase>& testCase) {
        return std::string(testCase.param.name);
    });

struct VisibleCase {
    const char* name;
    std::function<void()> arrange;
    std::vector<std::string> arguments;
    int status;
    std::string shown;  // part of what is printed, standard output and error together
};

void PrintTo(const VisibleCase& c, std::ostream* out) {
    *out << c.name;
}

class ControlCharacters : public testing::TestWithParam<VisibleCase> {};

// ESC ] 0 ; ... BEL sets a terminal's title and ESC [ 2 J clears its screen: in a message they
// show as the screen's glyphs (← and •), and the files stay as they were.
TEST_P(ControlCharacters, ShowAsGlyphsInEveryMessage) {
    TestFolder folder;
    writeSmallShop();
    GetParam().arrange();
    const Bytes movies = readFileBytes(MOVIES_FILE);
    const CliRun run = runMerlanto(folder.path(), GetParam().arguments);
    EXPECT_EQ(run.status, GetParam().status) << run.err;
    EXPECT_TRUE(printable(run.out));
    EXPECT_TRUE(printable(run.err));
    EXPECT_NE((run.out + run.err).find(GetParam().shown), std::string::npos) << run.out << run.err;
    EXPECT_EQ(readFileBytes(MOVIES_FILE), movies);
}

const std::string hostileText = "\x1b]0;pwned\x07\x1b[2J";
const std::string hostileShown = "←]0;pwned•←[2J";

// A character that shows nothing (a byte order mark, a zero-width space) or turns the direction of
// what follows (U+202E) is named in a message, so the message says what is wrong and reads as
// written.
class InvisibleCharacters : public testing::TestWithParam<VisibleCase> {};

TEST_P(InvisibleCharacters, AreNamedInEveryMessage) {
    TestFolder folder;
    writeSmallShop();
    GetParam().arrange();
    const Bytes movies = readFileBytes(MOVIES_FILE);
    const CliRun run = runMerlanto(folder.path(), GetParam().arguments);
    EXPECT_EQ(run.status, GetParam().status) << run.err;
    EXPECT_NE((run.out + run.err).find(GetParam().shown), std::string::npos) << run.out << run.err;
    for (const std::string raw : {"\uFEFF", "\u200B", "\u202E", "\u2066"}) {
        EXPECT_EQ((run.out + run.err).find(raw), std::string::npos) << run.out << run.err;
    }
    EXPECT_EQ(readFileBytes(MOVIES_FILE), movies);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InvisibleCharacters,
    testing::Values(VisibleCase{"a_byte_order_mark_before_a_column_name",
                                [] {
                                    writeText("bad.csv", "code,\uFEFFtitle,rating\r\n1,x,1\r\n");
                                },
                                {"import", "movies", "bad.csv"},
                                1,
                                "bad.csv:1: column <U+FEFF>title: not a column of movies"},
                    VisibleCase{"a_zero_width_space_in_a_cell",
                                [] { writeText("bad.csv", "code,rating\r\n1\u200B,1\r\n"); },
                                {"import", "movies", "bad.csv"},
                                1,
                                "bad.csv:2: column code: \"1<U+200B>\" is not a whole number"},
                    VisibleCase{"a_right_to_left_override_in_a_history_title",
                                [] {
                                    writeText(std::string(HISTORY_FILE),
                                              "{\"time\":\"t\",\"action\":\"new_movie\",\"file\":"
                                              "\"nuevas.mto\",\"record\":0,\"after\":{\"code\":1,"
                                              "\"title\":\"\u202Etxt.exe\"}}\n");
                                },
                                {"history"},
                                0,
                                "movie 1 \"<U+202E>txt.exe\""},
                    VisibleCase{"an_isolate_in_a_file_name",
                                [] {},
                                {"import", "movies", "\u2066x.csv"},
                                1,
                                "merlanto: cannot open <U+2066>x.csv: file not found (error 2)"}),
    [](const testing::TestParamInfo<VisibleCase>& testCase) {
        return std::string(testCase.param.name);
    });

INSTANTIATE_TEST_SUITE_P(
    Cases, ControlCharacters,
    testing::Values(
        VisibleCase{"in_a_column_name",
                    [] { writeText("bad.csv", "code,rating," + hostileText + "\r\n1,1,x\r\n"); },
                    {"import", "movies", "bad.csv"},
                    1,
                    "bad.csv:1: column " + hostileShown + ": not a column of movies"},
        VisibleCase{"in_a_cell",
                    [] { writeText("bad.csv", "code,rating\r\n" + hostileText + ",1\r\n"); },
                    {"import", "movies", "bad.csv"},
                    1,
                    "bad.csv:2: column code: \"" + hostileShown + "\" is not a whole number"},
        VisibleCase{
            "in_a_status",
            [] { writeText("bad.csv", "code,rating,status\r\n1,1,\"" + hostileText + "\"\r\n"); },
            {"import", "movies", "bad.csv"},
            1,
            "column status: \"" + hostileShown + "\" is not a status the program writes"},
        VisibleCase{"in_a_file_name",
                    [] {},
                    {"import", "movies", hostileText + ".csv"},
                    1,
                    "merlanto: cannot open " + hostileShown + ".csv: file not found (error 2)"},
        VisibleCase{"in_the_output_folder",
                    [] {},
                    {"export", "--output", hostileText},
                    1,
                    "merlanto: --output " + hostileShown + ": folder not found"},
        VisibleCase{"in_an_unknown_option",
                    [] {},
                    {"check", "--" + hostileText},
                    2,
                    "merlanto: unknown option '--" + hostileShown + "'"},
        VisibleCase{
            "in_a_stored_status",
            [] { writeRecords<MovieRecord>(MOVIES_FILE, {shopMovie(1, "A", hostileText)}); },
            {"check"},
            1,
            "nuevas.mto: record 0: status \"" + hostileShown +
                "\" is not one the program "
                "writes"},
        VisibleCase{"in_a_history_line",
                    [] {
                        writeText(std::string(HISTORY_FILE),
                                  "{\"time\":\"t\",\"action\":\"new\\u001b[2J\\u009b1m\"}\n");
                    },
                    {"history"},
                    0,
                    "t  new←[2J\uFFFD1m"}),
    [](const testing::TestParamInfo<VisibleCase>& testCase) {
        return std::string(testCase.param.name);
    });

// Another clerk's history: the folder and the record files are shared, merlanto.log is not
// writable by the user who imports. Root may write any file, so as root the import runs as
// nobody; an ordinary user is bound by the file's permissions as they are.
TEST(ImportAndTheHistory, AHistoryTheUserMayNotWriteStopsTheImportBeforeItWrites) {
    TestFolder folder;
    writeSmallShop();
    writeText(std::string(HISTORY_FILE), "{\"time\":\"t\",\"action\":\"new_movie\"}\n");
    writeText("new.csv", "code,rating\r\n70,1\r\n71,2\r\n");
    const Bytes movies = readFileBytes(MOVIES_FILE);
    const std::string asAnotherUser =
        std::string(
            "chmod 0777 . && chmod 0666 *.mto && chmod 0444 merlanto.log && "
            "chmod 0644 new.csv && ") +
        (::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "") +
        "\"$MERLANTO\" import movies new.csv";
    for (int attempt = 0; attempt < 2; ++attempt) {
        const CliRun run = runScript(folder.path(), asAnotherUser);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "merlanto: cannot open merlanto.log: access denied (error 5)\n");
        EXPECT_EQ(readFileBytes(MOVIES_FILE), movies);
    }
    EXPECT_EQ(fileText(std::string(HISTORY_FILE)), "{\"time\":\"t\",\"action\":\"new_movie\"}\n");
    EXPECT_EQ(filesIn(folder.path()),
              (std::vector<std::string>{"juegos.mto", "merlanto.log", "new.csv", "nuevas.mto",
                                        "socios.mto"}));
}

TEST(ImportAndTheHistory, AHistoryLineThatFailsAfterTheBatchIsWrittenByARunAgain) {
    TestFolder folder;
    writeSmallShop();
    // A history at the file size limit of the run: its next line cannot be written, while the
    // two members fit. The limit's signal is left as it comes: the program itself sees to it.
    writeText(std::string(HISTORY_FILE), std::string(2047, 'x') + "\n");
    writeText("new.csv", "code,name\r\n30,Eva\r\n31,Juan\r\n");
    const CliRun run =
        runScript(folder.path(), "ulimit -f 2; \"$MERLANTO\" import members new.csv");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "socios.mto: 2 records appended (records 2 to 3)\n");
    EXPECT_EQ(run.err,
              "merlanto: socios.mto: records 2 to 3 appended, and only their history line is "
              "missing: cannot write merlanto.log: write failed (disk full?) (error 101); run the "
              "same import again to write it\n");
    EXPECT_EQ(readRecords<MemberRecord>(MEMBERS_FILE).size(), 4u);
    // Nothing of the line was left behind.
    EXPECT_EQ(fileText(HISTORY_FILE), std::string(2047, 'x') + "\n");

    // The same import again, with room: the line, and no record twice.
    const CliRun again = runMerlanto(folder.path(), {"import", "members", "new.csv"});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out,
              "socios.mto: records 2 to 3 were appended from new.csv before, without their history "
              "line; nothing was appended, and the history line is written now\n");
    EXPECT_EQ(readRecords<MemberRecord>(MEMBERS_FILE).size(), 4u);
    const std::vector<std::string> lines = fileLines(HISTORY_FILE);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[1].find(R"("action":"import","file":"socios.mto","record":2,"records":2,)"),
              std::string::npos)
        << lines[1];

    // And once more: the rows are there, and so is their line.
    const CliRun third = runMerlanto(folder.path(), {"import", "members", "new.csv"});
    EXPECT_EQ(third.status, 1);
    EXPECT_EQ(third.err,
              "merlanto: socios.mto: its last records (records 2 to 3) are the rows of new.csv "
              "already, imported before; nothing was appended\n");
    EXPECT_EQ(readRecords<MemberRecord>(MEMBERS_FILE).size(), 4u);
    EXPECT_EQ(fileLines(HISTORY_FILE).size(), 2u);
}

struct LostOutput {
    const char* name;
    std::string command;
};

void PrintTo(const LostOutput& c, std::ostream* out) {
    *out << c.name;
}

class OutputThatCannotBeWritten : public testing::TestWithParam<LostOutput> {};

TEST_P(OutputThatCannotBeWritten, IsOneMessageAndStatusOne) {
    TestFolder folder;
    writeSmallShop();
    writeText(std::string(HISTORY_FILE),
              "{\"time\":\"2026-03-01T10:00:00+01:00\",\"action\":\"new_movie\"}\n");
    writeText("new.csv", "code,rating\r\n70,1\r\n");
    const CliRun run =
        runScript(folder.path(), "\"$MERLANTO\" " + GetParam().command + " >/dev/full");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "merlanto: cannot write the standard output: write failed (disk full?) (error "
              "101)\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, OutputThatCannotBeWritten,
                         testing::Values(LostOutput{"history", "history"},
                                         LostOutput{"history_json", "history --format json"},
                                         LostOutput{"check", "check"},
                                         LostOutput{"export", "export --output ."},
                                         LostOutput{"import", "import movies new.csv"},
                                         LostOutput{"help", "--help"},
                                         LostOutput{"subcommand_help", "export --help"},
                                         LostOutput{"version", "--version"}),
                         [](const testing::TestParamInfo<LostOutput>& testCase) {
                             return std::string(testCase.param.name);
                         });

// A file failure after some lines of standard output: both failures are told.
TEST(OutputThatCannotBeWrittenThenAFileFailure, AreBothTold) {
    TestFolder folder;
    writeSmallShop();
    fs::remove(GAMES_FILE);
    fs::create_directory(GAMES_FILE);
    const CliRun run = runScript(folder.path(), "\"$MERLANTO\" export >/dev/full");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "merlanto: cannot write the standard output: write failed (disk full?) (error "
              "101)\n"
              "merlanto: cannot open juegos.mto: is a folder (error 5)\n");
}

// A reader that stops early, as `head` does: the program ends as the signal ends it, without a
// word, whether the shell left SIGPIPE to its default or had it ignored.
TEST(OutputToAClosedPipe, EndsQuietlyWithStatus141) {
    TestFolder folder;
    std::string history;
    for (int i = 0; i < 5000; ++i) {
        history +=
            "{\"time\":\"2026-03-01T10:00:00+01:00\",\"action\":\"rental\",\"file\":"
            "\"nuevas.mto\",\"record\":" +
            std::to_string(i) + ",\"after\":{\"code\":" + std::to_string(i) +
            ",\"title\":\"Una pelicula de las muchas\",\"renterCode\":15}}\n";
    }
    writeText(std::string(HISTORY_FILE), history);
    for (const std::string& shell : {std::string(), std::string("trap '' PIPE; ")}) {
        const CliRun run =
            runScript(folder.path(), shell +
                                         "\"$MERLANTO\" history | head -n 1 >/dev/null; "
                                         "echo \"status ${PIPESTATUS[0]}\"");
        EXPECT_EQ(run.out, "status 141\n") << shell;
        EXPECT_EQ(run.err, "") << shell;
    }
}

}  // namespace
}  // namespace merlanto::test
