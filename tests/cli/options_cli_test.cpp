// The options as a shell gives them: help and version print and touch nothing; anything the
// program does not take is one line of error and a hint, status 2, and touches nothing.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "cli_run.h"
#include "support/test_folder.h"

namespace merlanto::test {
namespace {

struct OptionCase {
    const char* name;
    std::vector<std::string> arguments;
    const char* printed;  // part of standard output (help, version) or standard error (errors)
};

void PrintTo(const OptionCase& c, std::ostream* out) {
    *out << c.name;
}

class HelpAndVersion : public testing::TestWithParam<OptionCase> {};

TEST_P(HelpAndVersion, PrintAndExitZeroWithoutCreatingAFile) {
    TestFolder folder;
    const CliRun run = runMerlanto(folder.path(), GetParam().arguments);
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find(GetParam().printed), std::string::npos) << run.out;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(filesIn(folder.path()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HelpAndVersion,
    testing::Values(OptionCase{"help", {"--help"}, "Usage: merlanto [OPTIONS] [SUBCOMMAND]"},
                    OptionCase{"short_help", {"-h"}, "history"},
                    OptionCase{"version", {"--version"}, "merlanto 1.0"},
                    OptionCase{"export_help", {"export", "--help"}, "--format"},
                    OptionCase{"import_help", {"import", "--help"}, "movies, games or members"},
                    OptionCase{"check_help", {"check", "--help"}, "--repair"},
                    OptionCase{"history_help", {"history", "--help"}, "--member"}),
    [](const testing::TestParamInfo<OptionCase>& testCase) {
        return std::string(testCase.param.name);
    });

class BadArguments : public testing::TestWithParam<OptionCase> {};

TEST_P(BadArguments, AreOneLineOfErrorAndAHintWithStatusTwo) {
    TestFolder folder;
    const CliRun run = runMerlanto(folder.path(), GetParam().arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    const std::string hint = "Try 'merlanto --help' for more information.\n";
    ASSERT_GT(run.err.size(), hint.size());
    EXPECT_TRUE(run.err.ends_with(hint)) << run.err;
    const std::string error = run.err.substr(0, run.err.size() - hint.size());
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << run.err;
    EXPECT_TRUE(error.starts_with("merlanto: ")) << run.err;
    EXPECT_NE(error.find(GetParam().printed), std::string::npos) << run.err;
    EXPECT_EQ(filesIn(folder.path()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadArguments,
    testing::Values(
        OptionCase{"unknown_option", {"--bogus"}, "--bogus"},
        OptionCase{"unknown_subcommand", {"rent"}, "rent"},
        OptionCase{"two_subcommands", {"check", "export"}, "export"},
        OptionCase{"bad_format", {"export", "--format", "xml"}, "xml"},
        OptionCase{"format_without_value", {"export", "--format"}, "--format"},
        OptionCase{"import_without_file", {"import", "movies"}, "file"},
        OptionCase{"import_of_an_unknown_kind", {"import", "films", "a.csv"}, "films"},
        OptionCase{"import_with_an_extra_argument", {"import", "games", "a.csv", "b.csv"}, "b.csv"},
        OptionCase{"code_with_letters", {"history", "--movie", "12abc"}, "12abc"},
        OptionCase{"code_beyond_32_bits", {"history", "--member", "4294967296"}, "4294967296"},
        OptionCase{"game_code_beyond_16_bits", {"history", "--game", "40000"}, "40000"},
        OptionCase{"two_filters", {"history", "--movie", "1", "--game", "2"}, "excludes"},
        OptionCase{"missing_folder", {"check", "-C", "no-such-folder"}, "no-such-folder"},
        OptionCase{"folder_that_is_a_file", {"export", "-C", "/etc/passwd"}, "/etc/passwd"},
        OptionCase{"check_with_an_argument", {"check", "sound"}, "sound"}),
    [](const testing::TestParamInfo<OptionCase>& testCase) {
        return std::string(testCase.param.name);
    });

}  // namespace
}  // namespace merlanto::test
