// merlanto demo FOLDER: a shop to try, made in a new folder, with its texts whole, rentals out and
// a history that the report, overdue and check read without a problem; run again on the same
// folder it is refused and the shop is left as it was. And merlanto help, with the mistyped
// subcommand told before --help.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cli_run.h"
#include "shop_fixtures.h"
#include "store/file_steps.h"
#include "support/test_folder.h"

namespace merlanto::test {
namespace {

namespace fs = std::filesystem;

// Every line of the text at most `width` characters wide.
::testing::AssertionResult fits(const std::string& text, std::size_t width) {
    // The line number and the width are counted in one pass, so a failure can name the first line
    // that is too wide. An empty text fits.
    std::size_t line = 1;
    std::size_t characters = 0;
    for (const char c : text) {
        if (c == '\n') {
            ++line;
            characters = 0;
            continue;
        }
        // The text is UTF-8, where a byte of the form 10xxxxxx continues a character already
        // begun; only the other bytes are counted. "é" is two bytes and counts as one, so a line
        // of 80 accented letters still fits in 80, and the 81st character fails.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80 && ++characters > width) {
            return ::testing::AssertionFailure()
                   << "line " << line << " is wider than " << width << ":\n"
                   << text;
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(Demo, MakesAShopToTryAndRefusesItsFolderTheSecondTime) {
    TestFolder folder;
    const CliRun made = runMerlanto(folder.path(), {"demo", "tienda-demo"});
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(made.err, "");
    EXPECT_TRUE(
        made.out.starts_with("A demo shop is in tienda-demo: 30 movies, 12 games, "
                             "10 members and three weeks of history"))
        << made.out;
    // From here the test works inside the new shop: "." is the shop, ".." the folder it was made
    // in, and the plain file names below are the shop's own.
    fs::current_path("tienda-demo");
    // The exact list also shows that the demo leaves no temporary file beside the three record
    // files and the history.
    EXPECT_EQ(filesIn("."),
              (std::vector<std::string>{"juegos.mto", "merlanto.log", "nuevas.mto", "socios.mto"}));

    const CliRun check = runMerlanto(".", {"check"});
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_NE(check.out.find("the three files are sound"), std::string::npos);
    const CliRun overdue = runMerlanto(".", {"overdue"});
    EXPECT_EQ(overdue.status, 0) << overdue.err;
    // The demo must hold rentals that are still out, or this listing would have nothing to show.
    EXPECT_NE(overdue.out.find(" rented out: "), std::string::npos) << overdue.out;
    EXPECT_TRUE(fits(overdue.out, 80));
    const CliRun report = runMerlanto(".", {"report"});
    EXPECT_EQ(report.status, 0) << report.err;
    EXPECT_TRUE(fits(report.out, 80));
    // Every text went in whole: the export holds the titles as written.
    const CliRun exported = runMerlanto(".", {"export", "--output", ".."});
    // The export went to the parent folder, so its CSV files are not mixed with the shop's.
    ASSERT_EQ(exported.status, 0) << exported.err;
    const std::string movies = fileText("../movies.csv");
    // Each title is looked for with the comma and the year that follow it in the CSV. A title cut
    // short, or with an accent lost on the way to the file and back, would no longer stand right
    // before its year.
    for (const char* title : {"¡Atame!,1989", "El espíritu de la colmena,1973",
                              "Secretos del corazón,1997", "Belle Époque,1992"}) {
        EXPECT_NE(movies.find(title), std::string::npos) << title;
    }
    // The CSV keeps the titles whole that the table cut to the width.
    EXPECT_NE(fileText("../movies.csv").find("Mujeres al borde de un ataque de nervios"),
              std::string::npos);

    // Taken after check, overdue, report and export have run, so a difference found below can only
    // come from the second demo.
    const Bytes before = readFileBytes(MOVIES_FILE);
    const std::string history = fileText(std::string(HISTORY_FILE));
    // Run from the parent folder, so that the same relative name leads to the same shop as the
    // first time.
    const CliRun again = runMerlanto("..", {"demo", "tienda-demo"});
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.err,
              "merlanto: tienda-demo holds a shop already (nuevas.mto is there); give a new or "
              "empty folder, and nothing of that shop is changed\n");
    // The movies are compared as bytes and the history as text: the refused run may neither
    // rewrite a record nor add an entry.
    EXPECT_EQ(readFileBytes(MOVIES_FILE), before);
    EXPECT_EQ(fileText(std::string(HISTORY_FILE)), history);
}

// The demo makes only the last folder of the path. With "no/tienda" the parent "no" is missing, so
// the error names "no" and neither folder is made.
TEST(Demo, NeedsTheFolderOnTheWayToIt) {
    TestFolder folder;
    const CliRun run = runMerlanto(folder.path(), {"demo", "no/tienda"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "merlanto: no: folder not found\n");
    EXPECT_EQ(filesIn(folder.path()), std::vector<std::string>{});
}

// One command line and what it must give. Standard error is compared whole, standard output only
// by its beginning, so the help can grow without a change here.
struct HelpCase {
    const char* name;
    std::vector<std::string> arguments;
    int status;
    std::string out;  // how standard output starts
    std::string err;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in its messages
// instead of the bytes of the struct.
void PrintTo(const HelpCase& c, std::ostream* out) {
    *out << c.name;
}

class Help : public testing::TestWithParam<HelpCase> {};

TEST_P(Help, IsTheHelpOfThatSubcommandOrSaysWhatIsWrong) {
    TestFolder folder;
    const CliRun run = runMerlanto(folder.path(), GetParam().arguments);
    EXPECT_EQ(run.status, GetParam().status) << run.err;
    EXPECT_TRUE(run.out.starts_with(GetParam().out)) << run.out;
    EXPECT_EQ(run.err, GetParam().err);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Help,
    testing::Values(
        HelpCase{"help_of_a_subcommand",
                 {"help", "report"},
                 0,
                 "the rentals, returns, takings and new records of each day, from the history\n"
                 "Usage: merlanto report [OPTIONS]",
                 ""},
        HelpCase{"help_alone", {"help"}, 0, "Runs a small video-rental shop", ""},
        HelpCase{"help_of_no_subcommand",
                 {"help", "vender"},
                 2,
                 "",
                 "merlanto: 'vender' is not a subcommand\n"
                 "Try 'merlanto help --help' for more information.\n"},
        HelpCase{"a_mistyped_subcommand_before_help",
                 {"reprot", "--help"},
                 2,
                 "",
                 "merlanto: 'reprot' is not a subcommand; did you mean 'report'?\n"
                 "Try 'merlanto --help' for more information.\n"},
        HelpCase{"after_the_folder",
                 {"-C", ".", "chek", "-h"},
                 2,
                 "",
                 "merlanto: 'chek' is not a subcommand; did you mean 'check'?\n"
                 "Try 'merlanto --help' for more information.\n"}),
    [](const testing::TestParamInfo<HelpCase>& testCase) {
        // The name becomes part of the test's name, so it must be unique in the suite and hold
        // only letters, digits and underscores.
        return std::string(testCase.param.name);
    });

}  // namespace
}  // namespace merlanto::test
