// The bash completion as bash runs it on a command line being typed: the subcommands, the options
// of each (the same ones the subcommand's --help lists, so the two cannot drift apart), the kinds
// of an import, folders and files where paths go.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "cli_run.h"
#include "shop_fixtures.h"
#include "support/test_folder.h"

namespace merlanto::test {
namespace {

// What the completion offers for the words typed so far, the last one being completed; one
// answer a line, sorted. The program typed is the built one, found on the PATH.
std::string completed(const std::filesystem::path& folder, const std::string& words) {
    const CliRun run =
        runScript(folder, "PATH=\"$(dirname \"$MERLANTO\"):$PATH\"; source '" MERLANTO_COMPLETION
                          "'; COMP_WORDS=(" +
                              words +
                              "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); "
                              "_merlanto; printf '%s\\n' \"${COMPREPLY[@]}\" | "
                              "sort");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    return run.out == "\n" ? std::string() : run.out;
}

// One command line being typed and the exact, sorted answer expected for it.
struct CompletionCase {
    const char* name;
    // Shell source: quotes are needed for an empty last word.
    std::string words;
    std::string offered;
};

// Shows the case by its name when GoogleTest reports a failure.
void PrintTo(const CompletionCase& c, std::ostream* out) {
    *out << c.name;
}

class Completion : public testing::TestWithParam<CompletionCase> {};

// Each case sees the same folder: tienda with datos inside it, and two files that both begin with
// "pr". Completing "ti" can therefore give one folder only, and completing "pr" gives both files.
TEST_P(Completion, OffersWhatTheCommandLineTakesThere) {
    TestFolder folder;
    std::filesystem::create_directories("tienda/datos");
    writeText("proveedor.csv", "code\r\n");
    writeText("precios.csv", "code\r\n");
    EXPECT_EQ(completed(folder.path(), GetParam().words), GetParam().offered);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Completion,
    testing::Values(
        CompletionCase{"subcommands", "merlanto ''",
                       "check\ndemo\nexport\nhelp\nhistory\nimport\noverdue\npublish\nreport\nresto"
                       "re\nserve\n"},
        CompletionCase{"a_subcommand_for_help", "merlanto help re", "report\nrestore\n"},
        CompletionCase{"a_subcommand_begun", "merlanto hi", "history\n"},
        CompletionCase{"after_the_folder", "merlanto -C tienda ex", "export\n"},
        CompletionCase{"folders_after_C", "merlanto -C ti", "tienda\n"},
        CompletionCase{"folders_after_output", "merlanto export --output tienda/",
                       "tienda/datos\n"},
        CompletionCase{"export_formats", "merlanto export --format ''", "csv\njson\n"},
        CompletionCase{"history_formats", "merlanto history --format ''", "json\ntext\n"},
        // --format=VALUE as bash splits it at '=' (its COMP_WORDBREAKS), and as one word.
        CompletionCase{"formats_after_an_equals_sign", "merlanto export --format =", "csv\njson\n"},
        CompletionCase{"a_format_begun_after_an_equals_sign", "merlanto overdue --format = c",
                       "csv\n"},
        CompletionCase{"a_format_begun_in_one_word", "merlanto overdue --format=j",
                       "--format=json\n"},
        CompletionCase{"folders_after_output_and_an_equals_sign",
                       "merlanto export --output = tienda/", "tienda/datos\n"},
        CompletionCase{"import_kinds", "merlanto import m", "members\nmovies\n"},
        CompletionCase{"import_files", "merlanto import movies pr", "precios.csv\nproveedor.csv\n"},
        CompletionCase{"import_standard_input", "merlanto -C . import games ''",
                       "-\nprecios.csv\nproveedor.csv\ntienda\n"},
        CompletionCase{"nothing_after_the_file", "merlanto import movies a.csv ''", ""},
        CompletionCase{"no_value_for_a_code", "merlanto history --movie ''", ""},
        CompletionCase{"history_options", "merlanto history --m", "--member\n--movie\n"},
        CompletionCase{"check_options", "merlanto check --r", "--repair\n"}),
    [](const testing::TestParamInfo<CompletionCase>& testCase) {
        return std::string(testCase.param.name);
    });

// The long options in a --help text.
std::set<std::string> optionsIn(const std::string& help) {
    std::set<std::string> options;
    // An option counts only at the start or after a blank or a comma, so dashes inside a word are
    // not taken for one. Of the short options only -C is gathered.
    const std::regex option(R"((?:^|[ ,])(--[a-z-]+|-C)\b)");
    for (auto it = std::sregex_iterator(help.begin(), help.end(), option);
         it != std::sregex_iterator(); ++it) {
        // Group 1 leaves out the blank or comma matched before the option; the set drops an option
        // the help mentions twice.
        options.insert((*it)[1]);
    }
    return options;
}

// A set, so that order does not matter in comparisons: "csv\njson\n" gives the two entries csv and
// json.
std::set<std::string> linesOf(const std::string& text) {
    std::set<std::string> lines;
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t end = text.find('\n', from);
        lines.insert(text.substr(from, end - from));
        from = end + 1;
    }
    return lines;
}

// Compares completion and help in both directions. Each subcommand offered must be in the main
// help and offer exactly the options of its own help; then each subcommand the main help lists
// must be among those offered.
TEST(CompletionAndHelp, OfferEverySubcommandAndEveryOptionTheHelpLists) {
    TestFolder folder;
    const std::string help = runMerlanto(folder.path(), {"--help"}).out;
    const std::set<std::string> subcommands = linesOf(completed(folder.path(), "merlanto ''"));
    for (const std::string& subcommand : subcommands) {
        // The newline, two blanks and the blank after it tie the match to an entry of the list, so
        // the same word inside a sentence does not count.
        EXPECT_NE(help.find("\n  " + subcommand + " "), std::string::npos) << subcommand;
        std::set<std::string> listed =
            optionsIn(runMerlanto(folder.path(), {subcommand, "--help"}).out);
        listed.insert("-C");  // every subcommand takes it, as the main help tells
        std::set<std::string> offered =
            linesOf(completed(folder.path(), "merlanto " + subcommand + " -"));
        // Equality catches an option missing on either side.
        EXPECT_EQ(offered, listed) << subcommand;
    }
    // Every subcommand of the help is offered.
    const std::regex listedSubcommand(R"(\n  ([a-z]+) {3,})");
    std::size_t listedCount = 0;
    // If the heading is not in the help, substr throws and the test fails.
    const std::string section = help.substr(help.find("Subcommands:"));
    for (auto it = std::sregex_iterator(section.begin(), section.end(), listedSubcommand);
         it != std::sregex_iterator(); ++it) {
        // Lines under the examples could look like entries, so matches beyond that heading are not
        // counted.
        if (section.find("Examples:") < static_cast<std::size_t>(it->position())) break;
        EXPECT_TRUE(subcommands.contains((*it)[1])) << (*it)[1];
        ++listedCount;
    }
    // Without this, a help whose layout no longer fits the pattern would give no matches and the
    // loop would pass without checking anything.
    EXPECT_EQ(listedCount, subcommands.size());
}

}  // namespace
}  // namespace merlanto::test
