// The options as a shell gives them: help and version print and touch nothing; anything the
// program does not take is one line of error and a hint, status 2, and touches nothing.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "cli_run.h"
#include "shop_fixtures.h"
#include "support/test_folder.h"

namespace merlanto::test {
namespace {

// Runs the program with one list of arguments at a time in an empty folder and compares its
// status, its two outputs and the folder's listing with a table row. Rows of this type are for
// calls that succeed and need only contain a given text; the rows of the second table are for
// refused calls, whose error output must match in full. The tests take their row from GetParam(),
// and the row's name becomes part of the test's name. A last test, outside the tables, runs a real
// export to follow the folder option through nested folders.
struct OptionCase {
    const char* name;
    std::vector<std::string> arguments;
    const char* printed;  // part of standard output (help, version) or standard error (errors)
};

// GoogleTest finds this overload by the argument's namespace and prints the row's name in a
// failure; without it the struct would be shown as raw bytes.
void PrintTo(const OptionCase& c, std::ostream* out) {
    *out << c.name;
}

class HelpAndVersion : public testing::TestWithParam<OptionCase> {};

// No shop is written first, so the folder starts empty and a file of any kind left by the run, a
// history or a record file, makes the listing differ.
TEST_P(HelpAndVersion, PrintAndExitZeroWithoutCreatingAFile) {
    TestFolder folder;
    const CliRun run = runMerlanto(folder.path(), GetParam().arguments);
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find(GetParam().printed), std::string::npos) << run.out;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(filesIn(folder.path()), std::vector<std::string>{});
}

// Two rows may run the same arguments to look for different parts of one help text, as export_help
// and export_examples do. The last row puts -C before the subcommand and expects --repair, which
// shows that the help is still that of check and not the general one.
INSTANTIATE_TEST_SUITE_P(
    Cases, HelpAndVersion,
    testing::Values(
        OptionCase{"help", {"--help"}, "Usage: merlanto [OPTIONS] [SUBCOMMAND]"},
        OptionCase{"short_help", {"-h"}, "history"},
        OptionCase{"help_tells_the_folder_option", {"--help"}, "merlanto -C /tienda "},
        OptionCase{"version", {"--version"}, "merlanto 1.0"},
        // Each subcommand's help has its options and examples of its own.
        OptionCase{"export_help", {"export", "--help"}, "--format"},
        OptionCase{"export_examples", {"export", "--help"}, "merlanto export --for-spreadsheet"},
        OptionCase{"import_help", {"import", "--help"}, "movies, games or members"},
        OptionCase{"import_examples", {"import", "--help"}, "| merlanto import games -"},
        OptionCase{"check_help", {"check", "--help"}, "--repair"},
        OptionCase{"history_help", {"history", "--help"}, "--member"},
        OptionCase{"history_examples",
                   {"history", "--help"},
                   "merlanto history --member 15 --since 2026-03-01"},
        OptionCase{"help_after_the_folder", {"-C", ".", "check", "--help"}, "--repair"}),
    [](const testing::TestParamInfo<OptionCase>& testCase) {
        // GoogleTest accepts only letters, digits and underscores here, and the names must be
        // unique within the table; a row named with a space or a hyphen stops the test program at
        // its start.
        return std::string(testCase.param.name);
    });

// Neither text holds the fixed words around it: the test adds the "merlanto: " prefix, the "Try"
// line and the line ends. A new row gives only what differs, and help is the full command, such as
// "merlanto check --help".
struct BadCase {
    const char* name;
    std::vector<std::string> arguments;
    const char* error;  // the whole error line, after "merlanto: "
    const char* help;   // the --help the hint names
};

void PrintTo(const BadCase& c, std::ostream* out) {
    *out << c.name;
}

class BadArguments : public testing::TestWithParam<BadCase> {};

// One line in plain words, without the option parser's own terms, then the hint of the --help
// that tells the options in question.
TEST_P(BadArguments, AreOneLineOfErrorAndAHintWithStatusTwo) {
    TestFolder folder;
    const CliRun run = runMerlanto(folder.path(), GetParam().arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    // For the row {"rent"} this makes "merlanto: 'rent' is not a subcommand", a line end, then
    // "Try 'merlanto --help' for more information." The std::string is needed because two
    // character pointers cannot be added. Comparing for equality also catches a second error line.
    EXPECT_EQ(run.err, "merlanto: " + std::string(GetParam().error) + "\nTry '" + GetParam().help +
                           "' for more information.\n");
    // The CSV files named in the rows do not exist here, so status 2 also shows that the arguments
    // are refused before a missing file is noticed; that failure has status 1.
    EXPECT_EQ(filesIn(folder.path()), std::vector<std::string>{});
}

// The hint names the subcommand once one is recognised, even when the bad -C stands before it;
// otherwise it is the general help. Several values are chosen because a careless conversion would
// accept them: 12abc would be cut to 12, 0x10 read as 16, 4294967296 (2 to the power 32) would
// wrap to 0 in 32 bits, and 40000 to -25536 in 16 bits. The date 2026-02-29 has the right form but
// 2026 is no leap year, so it gets a message different from that of 1/3/2026.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadArguments,
    testing::Values(
        BadCase{"unknown_option", {"--bogus"}, "unknown option '--bogus'", "merlanto --help"},
        BadCase{"unknown_subcommand", {"rent"}, "'rent' is not a subcommand", "merlanto --help"},
        BadCase{"mistyped_subcommand",
                {"expotr"},
                "'expotr' is not a subcommand; did you mean 'export'?",
                "merlanto --help"},
        BadCase{"subcommand_cut_short",
                {"hist", "--movie", "7"},
                "'hist' is not a subcommand; did you mean 'history'?",
                "merlanto --help"},
        BadCase{"two_subcommands",
                {"check", "export"},
                "unexpected argument 'export'",
                "merlanto check --help"},
        BadCase{"unknown_option_of_a_subcommand",
                {"import", "movies", "a.csv", "--bogus"},
                "unknown option '--bogus'",
                "merlanto import --help"},
        BadCase{"bad_format",
                {"export", "--format", "xml"},
                "--format \"xml\": the formats are csv and json",
                "merlanto export --help"},
        BadCase{"format_without_value",
                {"export", "--format"},
                "--format needs a value",
                "merlanto export --help"},
        BadCase{"empty_value",
                {"history", "--movie", ""},
                "--movie needs a value",
                "merlanto history --help"},
        BadCase{"option_given_twice",
                {"export", "--output", "a", "--output", "b"},
                "--output is given twice; give it once",
                "merlanto export --help"},
        BadCase{"spreadsheet_json",
                {"export", "--for-spreadsheet", "--format", "json"},
                "--for-spreadsheet writes CSV; leave out --format json",
                "merlanto export --help"},
        BadCase{"import_without_file",
                {"import", "movies"},
                "import needs the kind of records and the file: merlanto import "
                "movies|games|members FILE.csv",
                "merlanto import --help"},
        BadCase{"import_of_an_unknown_kind",
                {"import", "films", "a.csv"},
                "\"films\" is not a kind of records: movies, games or members",
                "merlanto import --help"},
        BadCase{"import_with_an_extra_argument",
                {"import", "games", "a.csv", "b.csv"},
                "unexpected argument 'b.csv'",
                "merlanto import --help"},
        BadCase{"code_with_letters",
                {"history", "--movie", "12abc"},
                "--movie \"12abc\" is not a whole number",
                "merlanto history --help"},
        BadCase{"code_in_hexadecimal",
                {"history", "--movie", "0x10"},
                "--movie \"0x10\" is not a whole number",
                "merlanto history --help"},
        BadCase{"code_with_a_plus",
                {"history", "--member", "+5"},
                "--member \"+5\" is not a whole number",
                "merlanto history --help"},
        BadCase{"code_beyond_32_bits",
                {"history", "--member", "4294967296"},
                "--member \"4294967296\" is out of range (-2147483648 to 2147483647)",
                "merlanto history --help"},
        BadCase{"game_code_beyond_16_bits",
                {"history", "--game", "40000"},
                "--game \"40000\" is out of range (-32768 to 32767)",
                "merlanto history --help"},
        BadCase{"two_filters",
                {"history", "--movie", "1", "--game", "2"},
                "give one of --movie, --game and --member, not more",
                "merlanto history --help"},
        BadCase{"a_date_that_is_not_one",
                {"history", "--since", "1/3/2026"},
                "--since \"1/3/2026\" is not a date (YYYY-MM-DD, as 2026-03-02)",
                "merlanto history --help"},
        BadCase{"a_day_the_calendar_has_not",
                {"history", "--until", "2026-02-29"},
                "--until \"2026-02-29\" is not a day of the calendar",
                "merlanto history --help"},
        BadCase{"bad_history_format",
                {"history", "--format", "csv"},
                "--format \"csv\": the formats are text and json",
                "merlanto history --help"},
        BadCase{"missing_folder",
                {"check", "-C", "no-such-folder"},
                "-C no-such-folder: folder not found",
                "merlanto check --help"},
        BadCase{"missing_folder_before_the_subcommand",
                {"-C", "no-such-folder", "history"},
                "-C no-such-folder: folder not found",
                "merlanto history --help"},
        BadCase{"missing_folder_for_the_full_screen",
                {"-C", "no-such-folder"},
                "-C no-such-folder: folder not found",
                "merlanto --help"},
        BadCase{"folder_without_a_name", {"-C"}, "-C needs a value", "merlanto --help"},
        BadCase{"folder_that_is_a_file",
                {"export", "-C", "/etc/passwd"},
                "-C /etc/passwd: not a folder",
                "merlanto export --help"},
        BadCase{"check_with_an_argument",
                {"check", "sound"},
                "unexpected argument 'sound'",
                "merlanto check --help"},
        BadCase{"control_characters_in_an_argument",
                {"import", "\x1b]0;title\x07", "a.csv"},
                "\"←]0;title•\" is not a kind of records: movies, games or members",
                "merlanto import --help"}),
    [](const testing::TestParamInfo<BadCase>& testCase) {
        return std::string(testCase.param.name);
    });

// As git takes it: before the subcommand or after it, each relative one from the folder before,
// and the paths of the command line from there; messages show them as they were given.
TEST(FolderOption, IsTakenInTurnAndThePathsFromThere) {
    TestFolder folder;
    // The output folder must exist beforehand: export refuses a missing one instead of creating
    // it.
    std::filesystem::create_directories("a/b/out");
    // writeSmallShop writes to the current folder, so the test steps into a/b for it. It must step
    // back afterwards, because the relative paths checked below start from the top folder.
    std::filesystem::current_path("a/b");
    writeSmallShop();
    std::filesystem::current_path(folder.path());
    // The first -C leads to a, the second from there to a/b, and --output from there to a/b/out.
    // Were b taken from the starting folder, it would not be found, as only a exists there. The
    // expected lines still say out/movies.csv, the path as given, and not a/b/out/movies.csv.
    const CliRun run =
        runMerlanto(folder.path(), {"-C", "a", "export", "-C", "b", "--output", "out"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "nuevas.mto: 3 records to out/movies.csv\n"
              "juegos.mto: 2 records to out/games.csv\n"
              "socios.mto: 2 records to out/members.csv\n");
    EXPECT_EQ(filesIn("a/b/out"),
              (std::vector<std::string>{"games.csv", "members.csv", "movies.csv"}));
    // The listing names entries of the top level only, so a lone "a" shows that nothing was
    // written where the program was started.
    EXPECT_EQ(filesIn(folder.path()), std::vector<std::string>{"a"});
}

}  // namespace
}  // namespace merlanto::test
