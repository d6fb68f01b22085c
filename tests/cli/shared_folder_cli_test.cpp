// The command-line side in a shop folder that several clerks share (2775), run by the second
// clerk as that user while the first clerk has put links under the names the commands write:
// the export's and the repair's temporary files and the backup get names of their own and
// follow no link; a shop file that is another clerk's link is one line of error, status 1, and
// nothing written anywhere.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli_run.h"
#include "shop_fixtures.h"
#include "support/record_files.h"
#include "support/shop_clerks.h"
#include "support/test_folder.h"

namespace merlanto::test {
namespace {

namespace fs = std::filesystem;

const std::string secret = "alias ls='ls --color'\n";

class SharedShop : public testing::Test {
  protected:
    void SetUp() override {
        if (!canBecomeClerks()) GTEST_SKIP() << "only root can become the shop's clerks";
        fs::permissions(folder.path(), openFolder);
        makeShopFolder(shop, sharedFolder);
        fs::current_path(shop);
        writeSmallShop();
        for (const char* name : {"nuevas.mto", "juegos.mto", "socios.mto"})
            shareFile(name);
        victim = privateFileOf(secondClerk, folder.path(), secret);
    }

    // A file of the shop as its clerks share it.
    void shareFile(const fs::path& name) {
        ASSERT_EQ(::chown((shop / name).c_str(), shopOwner, shopGroup), 0);
        fs::permissions(shop / name, fs::perms::owner_read | fs::perms::owner_write |
                                         fs::perms::group_read | fs::perms::group_write |
                                         fs::perms::others_read);
    }

    CliRun asSecondClerk(const std::vector<std::string>& arguments) {
        return runMerlantoAs(
            {"--reuid=" + std::to_string(secondClerk), "--regid=" + std::to_string(secondClerk),
             "--groups=" + std::to_string(shopGroup)},
            022, shop, arguments);
    }

    TestFolder folder;
    const fs::path shop = folder.path() / "tienda";
    fs::path victim;
};

TEST_F(SharedShop, AnExportWritesThroughNoLinkPlantedAtItsTemporaryName) {
    plantLink(victim, shop / "movies.csv.part", firstClerk);
    plantLink(victim, shop / "games.csv", firstClerk);
    const CliRun run = asSecondClerk({"export"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(textOf(victim), secret);
    for (const char* name : {"movies.csv", "games.csv", "members.csv"}) {
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(shop / name))) << name;
        EXPECT_TRUE(textOf(shop / name).starts_with("code,")) << name;
    }
    // The planted link is left where it was; the export never used that name.
    EXPECT_TRUE(fs::is_symlink(shop / "movies.csv.part"));
}

TEST_F(SharedShop, ARepairCopiesThroughNoLinkPlantedAtTheBackupsNames) {
    Bytes torn = readFileBytes("nuevas.mto");
    torn.resize(torn.size() + 100, 0x5A);
    writeFileBytes("nuevas.mto", torn);
    plantLink(victim, shop / "nuevas.mto.bak.part", firstClerk);
    plantLink(victim, shop / "nuevas.mto.bak", firstClerk);
    const CliRun run = asSecondClerk({"check", "--repair"});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(textOf(victim), secret);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(shop / "nuevas.mto.bak")));
    EXPECT_EQ(readFileBytes(shop / "nuevas.mto.bak"), torn);
    EXPECT_EQ(fs::file_size(shop / "nuevas.mto"), torn.size() - 100);
}

struct Refusal {
    const char* name;
    const char* link;
    std::vector<std::string> arguments;
    std::string error;
};

void PrintTo(const Refusal& c, std::ostream* out) {
    *out << c.name;
}

class ALinkOfAnotherClerk : public SharedShop, public testing::WithParamInterface<Refusal> {};

TEST_P(ALinkOfAnotherClerk, IsOneLineOfErrorAndNothingWritten) {
    writeText("socios.csv", "code,name\r\n99,Eva\r\n");
    fs::remove(shop / GetParam().link);
    plantLink(victim, shop / GetParam().link, firstClerk);
    Bytes members = readFileBytes("socios.mto");
    members.resize(members.size() + 10, 0x5A);  // a torn write, for the repair
    writeFileBytes("socios.mto", members);
    const std::vector<std::string> before = filesIn(shop);
    const Bytes games = readFileBytes("juegos.mto");

    const CliRun run = asSecondClerk(GetParam().arguments);

    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, GetParam().error);
    EXPECT_EQ(textOf(victim), secret);
    EXPECT_EQ(filesIn(shop), before);
    EXPECT_EQ(readFileBytes("socios.mto"), members);
    EXPECT_EQ(readFileBytes("juegos.mto"), games);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ALinkOfAnotherClerk,
    testing::Values(Refusal{"export_of_linked_movies",
                            "nuevas.mto",
                            {"export"},
                            "merlanto: cannot open nuevas.mto: access denied (error 5)\n"},
                    Refusal{"history_linked",
                            "merlanto.log",
                            {"history"},
                            "merlanto: cannot open merlanto.log: access denied (error 5)\n"},
                    Refusal{"import_with_the_history_linked",
                            "merlanto.log",
                            {"import", "members", "socios.csv"},
                            "merlanto: cannot open merlanto.log: access denied (error 5)\n"},
                    Refusal{"repair_with_the_history_linked",
                            "merlanto.log",
                            {"check", "--repair"},
                            "merlanto: cannot open merlanto.log: access denied (error 5)\n"}),
    [](const testing::TestParamInfo<Refusal>& testCase) {
        return std::string(testCase.param.name);
    });

// A hard link in the shop's folder to a file of the second clerk's own, as another clerk can make
// one where the system does not protect hard links (root makes it here, standing in for them): a
// shop file with another name is refused, and the clerk's file is written nothing.
class AHardLinkToAClerksFile : public SharedShop, public testing::WithParamInterface<Refusal> {};

TEST_P(AHardLinkToAClerksFile, IsRefusedAndTheFileWrittenNothing) {
    writeText("socios.csv", "code,name\r\n99,Eva\r\n");
    shareFile("socios.csv");
    fs::remove(shop / GetParam().link);
    fs::create_hard_link(victim, shop / GetParam().link);
    const std::vector<std::string> before = filesIn(shop);
    const Bytes members = readFileBytes("socios.mto");
    const Bytes movies = readFileBytes("nuevas.mto");

    const CliRun run = asSecondClerk(GetParam().arguments);

    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, GetParam().error);
    EXPECT_EQ(textOf(victim), secret);
    EXPECT_EQ(filesIn(shop), before);
    if (std::string(GetParam().link) != "socios.mto") {
        EXPECT_EQ(readFileBytes("socios.mto"), members);
    }
    EXPECT_EQ(readFileBytes("nuevas.mto"), movies);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AHardLinkToAClerksFile,
    testing::Values(Refusal{"as_the_history_of_an_import",
                            "merlanto.log",
                            {"import", "members", "socios.csv"},
                            "merlanto: cannot open merlanto.log: it has another name as well (a "
                            "hard link), so it is not written (error 5)\n"},
                    Refusal{"as_the_members_file_of_an_import",
                            "socios.mto",
                            {"import", "members", "socios.csv"},
                            "merlanto: cannot open socios.mto: it has another name as well (a "
                            "hard link), so it is not written (error 5)\n"}),
    [](const testing::TestParamInfo<Refusal>& testCase) {
        return std::string(testCase.param.name);
    });

// The first clerk swaps merlanto.log between a link to the second clerk's own file and a plain
// file of the shop, as fast as the system lets them, while the second clerk imports one member at
// a time. The history is opened once, before the batch, and written through that descriptor: an
// import either writes its record and its line, or is refused before it writes anything; never
// records without their line, and the second clerk's file is never written.
TEST_F(SharedShop, AnImportDuringALinkSwapRaceWritesAllOrNothing) {
    writeText("plain.log", "");
    shareFile("plain.log");
    constexpr int imports = 60;
    std::string script =
        "setpriv " + setprivOptions(firstClerk) + " bash -c 'umask 002; while :; do ln -sfn " +
        victim.string() +
        " swap.link && mv -T swap.link merlanto.log; cp --preserve=mode plain.log swap.plain && "
        "mv -T swap.plain merlanto.log; done' 2>/dev/null & swapper=$!\n"
        "for n in $(seq 100 " +
        std::to_string(100 + imports - 1) +
        "); do\n"
        "  printf 'code,name\\r\\n%s,Socio\\r\\n' $n > in-$n.csv\n"
        "  setpriv " +
        setprivOptions(secondClerk) +
        " \"$MERLANTO\" import members in-$n.csv >/dev/null 2>err-$n; echo \"$n $?\"\n"
        "  cat err-$n >&2; rm -f err-$n in-$n.csv\n"
        "done\n"
        "kill $swapper; wait $swapper 2>/dev/null; true\n";
    const CliRun run = runScript(shop, script);
    ASSERT_EQ(run.status, 0) << run.err;

    int appended = 0;
    std::istringstream results(run.out);
    for (std::string line; std::getline(results, line);) {
        if (line.ends_with(" 0")) ++appended;
    }
    std::istringstream errors(run.err);
    for (std::string line; std::getline(errors, line);) {
        EXPECT_EQ(line, "merlanto: cannot open merlanto.log: access denied (error 5)");
    }
    EXPECT_EQ(readRecords<MemberRecord>("socios.mto").size(), 2u + appended);
    EXPECT_EQ(textOf(victim), secret);
}

}  // namespace
}  // namespace merlanto::test
