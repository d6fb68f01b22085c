// Where the page of `report --html FILE` goes, as a text tool writes a file it is named: "-" and
// /dev/stdout are standard output; a FIFO or a device is written through and stays what it is; a
// plain file is replaced whole, through a link of the user's own; another clerk's link is
// replaced, never followed; a folder, or a folder missing on the way, is one message, status 1.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli_run.h"
#include "shop_fixtures.h"
#include "support/shop_clerks.h"
#include "support/test_folder.h"

namespace merlanto::test {
namespace {

namespace fs = std::filesystem;

bool isPage(const std::string& text) {
    return text.starts_with("<!DOCTYPE html>") && text.ends_with("</html>\n");
}

class ReportPage : public testing::Test {
  protected:
    void SetUp() override {
        writeSmallShop();
        writeText(HISTORY_FILE_NAME, "");
    }
    static constexpr const char* HISTORY_FILE_NAME = "merlanto.log";
    TestFolder folder;
};

TEST_F(ReportPage, OnStandardOutputIsThePageAlone) {
    // A link of the test's own to the descriptor, as /dev/stdout is: a program that replaced the
    // file it names would replace the machine's /dev/stdout when run as root.
    fs::create_symlink("/proc/self/fd/1", "stdout-link");
    const std::string dev = ::geteuid() == 0 ? "stdout-link" : "/dev/stdout";
    for (const std::string& name : {std::string("-"), std::string("stdout-link"), dev}) {
        const CliRun run =
            runScript(folder.path(), "\"$MERLANTO\" report --html " + name + " | cat > got.html");
        EXPECT_EQ(run.status, 0) << name << run.err;
        EXPECT_TRUE(isPage(fileText("got.html"))) << name << fileText("got.html");
        EXPECT_FALSE(fs::exists("-")) << name;
        EXPECT_TRUE(fs::is_symlink("stdout-link"));
        fs::remove("got.html");
    }
    // Standard output redirected to a file, and that file named: the page, once.
    const CliRun run = runScript(folder.path(), "\"$MERLANTO\" report --html out.html > out.html");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(isPage(fileText("out.html"))) << fileText("out.html");
}

TEST_F(ReportPage, ThroughAFifoStaysAFifo) {
    ASSERT_EQ(::mkfifo("pipe.html", 0644), 0);
    const CliRun run = runScript(
        folder.path(), "cat pipe.html > got.html & \"$MERLANTO\" report --html pipe.html; wait");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(isPage(fileText("got.html")));
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status("pipe.html")));
}

TEST_F(ReportPage, ToADeviceWritesThroughIt) {
    // As root, a null device of the test's own, so that a program that replaced the file it
    // names could not replace the machine's /dev/null.
    std::string device = "/dev/null";
    if (::geteuid() == 0 && ::mknod("null", S_IFCHR | 0666, makedev(1, 3)) == 0) device = "null";
    const CliRun run = runMerlanto(folder.path(), {"report", "--html", device});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::is_character_file(device));
    EXPECT_NE(run.out.find("The report as a page: " + device), std::string::npos);
}

TEST_F(ReportPage, ReplacesAPlainFileWholeAndFollowsTheUsersOwnLink) {
    writeText("old.html", "the old page\n");
    fs::create_directory("pages");
    writeText("pages/target.html", "the old target\n");
    fs::create_symlink("pages/target.html", "link.html");
    for (const char* name : {"old.html", "link.html"}) {
        const CliRun run = runMerlanto(folder.path(), {"report", "--html", name});
        EXPECT_EQ(run.status, 0) << run.err;
    }
    EXPECT_TRUE(isPage(fileText("old.html")));
    EXPECT_TRUE(fs::is_symlink("link.html"));
    EXPECT_TRUE(isPage(fileText("pages/target.html")));
    // Nothing left beside them.
    EXPECT_EQ(filesIn("pages"), std::vector<std::string>{"target.html"});
}

struct Refused {
    const char* name;
    std::string file;
    std::string error;
};

void PrintTo(const Refused& c, std::ostream* out) {
    *out << c.name;
}

class APlaceThatIsNoFile : public ReportPage, public testing::WithParamInterface<Refused> {};

TEST_P(APlaceThatIsNoFile, IsOneMessageAndNothingWritten) {
    fs::create_directory("pages");
    const std::vector<std::string> before = filesIn(folder.path());
    const CliRun run = runMerlanto(folder.path(), {"report", "--html", GetParam().file});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, GetParam().error);
    EXPECT_EQ(filesIn(folder.path()), before);
    EXPECT_EQ(filesIn("pages"), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, APlaceThatIsNoFile,
    testing::Values(
        Refused{"a_folder", "pages", "merlanto: cannot create pages: is a folder (error 5)\n"},
        Refused{"a_missing_folder", "nowhere/page.html",
                "merlanto: cannot create nowhere/page.html: folder not found (error 3)\n"}),
    [](const testing::TestParamInfo<Refused>& testCase) {
        return std::string(testCase.param.name);
    });

TEST(ReportPageInASharedShop, ReplacesAnotherClerksLinkWithoutFollowingIt) {
    if (!canBecomeClerks()) GTEST_SKIP() << "only root can become the shop's clerks";
    TestFolder folder;
    fs::permissions(folder.path(), openFolder);
    const fs::path shop = folder.path() / "tienda";
    makeShopFolder(shop, sharedFolder);
    fs::current_path(shop);
    const std::string secret = "the second clerk's own notes\n";
    const fs::path victim = privateFileOf(secondClerk, folder.path(), secret);
    plantLink(victim, shop / "informe.html", firstClerk);
    const CliRun run = runMerlantoAs(
        {"--reuid=" + std::to_string(secondClerk), "--regid=" + std::to_string(secondClerk),
         "--groups=" + std::to_string(shopGroup)},
        022, shop, {"report", "--html", "informe.html"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(textOf(victim), secret);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(shop / "informe.html")));
    EXPECT_TRUE(isPage(textOf(shop / "informe.html")));
}

}  // namespace
}  // namespace merlanto::test
