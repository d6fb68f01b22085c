// A shop folder that several clerks share (2775, the shop's group), with real users: one clerk
// puts a link under a shop file's name, pointing at the other clerk's own files, and the other
// clerk then works. The program follows only the links of the user running it, of the folder's
// owner and of root, and only to plain files; everything else is the stop with nothing written
// anywhere. And the files the first clerk makes are the group's, whatever that clerk's umask,
// so the second clerk can work on them.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "store/batch_append.h"
#include "store/file_steps.h"
#include "store/history_log.h"
#include "store/record_repair.h"
#include "store/records.h"
#include "store/text_files.h"
#include "support/isolated_run.h"
#include "support/record_builders.h"
#include "support/shop_clerks.h"
#include "support/test_folder.h"

namespace merlanto {
namespace {

namespace fs = std::filesystem;
using test::firstClerk;
using test::openFolder;
using test::secondClerk;
using test::sharedFolder;
using test::shopGroup;
using test::shopOwner;

const std::string secret = "export PATH=/usr/bin\n";

class SharedFolder : public testing::Test {
  protected:
    void SetUp() override {
        if (!test::canBecomeClerks()) GTEST_SKIP() << "only root can become the shop's clerks";
        // The test folder is root's own; the clerks must reach the shop inside it.
        fs::permissions(folder.path(), openFolder);
        test::makeShopFolder(shop, sharedFolder);
    }

    // What the step ends in, run by the clerk in the shop.
    std::string asClerk(uid_t clerk, const std::function<void()>& step, mode_t umask = 022) {
        std::string outcome = test::outcomeInChild([&] {
            test::becomeClerk(clerk, umask);
            fs::current_path(shop);
            step();
        });
        if (outcome.starts_with("skip: ")) ADD_FAILURE() << outcome;
        return outcome;
    }

    // A shop file as a clerk of the shop would have made it.
    void shopFile(const std::string& name, const test::Bytes& bytes) {
        test::writeFileBytes(shop / name, bytes);
        ASSERT_EQ(::chown((shop / name).c_str(), shopOwner, shopGroup), 0);
        fs::permissions(shop / name, fs::perms::owner_read | fs::perms::owner_write |
                                         fs::perms::group_read | fs::perms::group_write |
                                         fs::perms::others_read);
    }

    test::TestFolder folder;
    const fs::path shop = folder.path() / "tienda";
};

void enterMember() {
    appendRecord(MEMBERS_FILE, test::member({.code = 15}));
}

void enterMovie() {
    appendRecord(MOVIES_FILE, test::movie());
}

void rentMovie() {
    MovieRecord movie;
    const std::int64_t read = scanRecords(MOVIES_FILE, movie, [&](MovieScan& scan) {
        movie.status.assign("Alquilada");
        movie.renterCode = 15;
        if (!scan.rewriteInPlace()) throw std::runtime_error("changed at another counter");
        return ScanStep::stop;
    });
    if (read != 1) throw std::runtime_error("no movie");
}

void deleteMembers() {
    if (emptyRecordFile(MEMBERS_FILE, MemberRecord::size)) logMembersDeleted();
}

void importMember() {
    HistoryLog history(HistoryLog::WhenMissing::madeNow);
    RecordFile file = openRecordFile(MEMBERS_FILE, MemberRecord::size);
    BatchAppend batch(file);
    batch.write(test::memberBytes({.code = 16}));
    batch.finish();
    logImport(history, MEMBERS_FILE, batch.firstRecord(), 1, "socios.csv", {{16, 16}});
    file.close();
}

void startCounter() {
    ensureRecordFiles();
}

// A link under a shop file's name, and what the second clerk does next.
struct PlantedLink {
    const char* name;
    const char* linkName;
    uid_t linkOwner;
    std::function<void()> step;
    std::string expected;
};

void PrintTo(const PlantedLink& c, std::ostream* out) {
    *out << c.name;
}

class AnotherClerksLink : public SharedFolder, public testing::WithParamInterface<PlantedLink> {};

TEST_P(AnotherClerksLink, IsRefusedAndNothingIsWrittenAnywhere) {
    const PlantedLink& planted = GetParam();
    const fs::path victim = test::privateFileOf(secondClerk, folder.path(), secret);
    test::plantLink(victim, shop / planted.linkName, planted.linkOwner);
    if (!fs::is_symlink(shop / "nuevas.mto")) shopFile("nuevas.mto", test::movieBytes());
    shopFile("socios.mto", test::memberBytes());
    const test::Bytes movies = test::readFileBytes(shop / "nuevas.mto");

    EXPECT_EQ(asClerk(secondClerk, planted.step), planted.expected);

    EXPECT_EQ(test::textOf(victim), secret);
    EXPECT_EQ(test::readFileBytes(shop / "nuevas.mto"), movies);
    EXPECT_EQ(test::readFileBytes(shop / "socios.mto"), test::memberBytes());
    EXPECT_TRUE(fs::is_symlink(shop / planted.linkName));
    EXPECT_FALSE(fs::exists(shop / "merlanto.log") && !fs::is_symlink(shop / "merlanto.log"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AnotherClerksLink,
    testing::Values(PlantedLink{"history_at_a_new_member", "merlanto.log", firstClerk, enterMember,
                                "stop 5 at open merlanto.log"},
                    PlantedLink{"history_at_a_rental", "merlanto.log", firstClerk, rentMovie,
                                "stop 5 at open merlanto.log"},
                    PlantedLink{"history_at_deleting_all_members", "merlanto.log", firstClerk,
                                deleteMembers, "stop 5 at open merlanto.log"},
                    PlantedLink{"history_at_an_import", "merlanto.log", firstClerk, importMember,
                                "stop 5 at open merlanto.log"},
                    PlantedLink{"movies_at_a_new_movie", "nuevas.mto", firstClerk, enterMovie,
                                "stop 5 at open nuevas.mto"},
                    PlantedLink{"movies_at_a_rental", "nuevas.mto", firstClerk, rentMovie,
                                "stop 5 at open nuevas.mto"},
                    PlantedLink{"games_at_start", "juegos.mto", firstClerk, startCounter,
                                "stop 5 at open juegos.mto"},
                    PlantedLink{"import_note_at_a_rental", "nuevas.mto.import", firstClerk,
                                rentMovie, "stop 5 at read nuevas.mto.import"},
                    // A link of a user who is no clerk of this shop at all counts the same.
                    PlantedLink{"history_by_a_stranger", "merlanto.log", 52099, enterMember,
                                "stop 5 at open merlanto.log"}),
    [](const testing::TestParamInfo<PlantedLink>& testCase) {
        return std::string(testCase.param.name);
    });

TEST_F(SharedFolder, ARepairWithAnotherClerksHistoryLinkCopiesAndCutsNothing) {
    test::Bytes torn = test::memberBytes();
    torn.resize(torn.size() + 50, 0xAA);
    shopFile("socios.mto", torn);
    const fs::path victim = test::privateFileOf(secondClerk, folder.path(), secret);
    test::plantLink(victim, shop / "merlanto.log", firstClerk);
    EXPECT_EQ(asClerk(secondClerk,
                      [] { repairRecordFile(MEMBERS_FILE, MemberRecord::size, "socios.mto.bak"); }),
              "stop 5 at open merlanto.log");
    EXPECT_EQ(test::readFileBytes(shop / "socios.mto"), torn);
    EXPECT_FALSE(fs::exists(shop / "socios.mto.bak"));
    EXPECT_EQ(test::textOf(victim), secret);
}

TEST_F(SharedFolder, ALinkToAFileNotYetThereMakesNothingThere) {
    const fs::path victim = test::privateFileOf(secondClerk, folder.path(), secret);
    const fs::path notYet = victim.parent_path() / "juegos";
    test::plantLink(notYet, shop / "juegos.mto", firstClerk);
    EXPECT_EQ(asClerk(secondClerk, startCounter), "stop 5 at open juegos.mto");
    EXPECT_FALSE(fs::exists(notYet));
}

TEST_F(SharedFolder, ALinkThroughATrustedLinkToAnotherClerksLinkIsRefused) {
    shopFile("socios.mto", {});
    const fs::path victim = test::privateFileOf(secondClerk, folder.path(), secret);
    test::plantLink(victim, shop / "otro.log", firstClerk);
    test::plantLink("otro.log", shop / "merlanto.log", shopOwner);
    EXPECT_EQ(asClerk(secondClerk, enterMember), "stop 5 at open merlanto.log");
    EXPECT_EQ(test::textOf(victim), secret);
    EXPECT_EQ(fs::file_size(shop / "socios.mto"), 0u);
}

TEST_F(SharedFolder, APipeInAFilesPlaceIsRefusedWithoutWaiting) {
    shopFile("socios.mto", {});
    ASSERT_EQ(::mkfifo((shop / "merlanto.log").c_str(), 0666), 0);
    ASSERT_EQ(::lchown((shop / "merlanto.log").c_str(), firstClerk, firstClerk), 0);
    // Open to every writer, so only its kind can stop the second clerk.
    fs::permissions(shop / "merlanto.log", fs::perms::owner_read | fs::perms::owner_write |
                                               fs::perms::group_read | fs::perms::group_write |
                                               fs::perms::others_read | fs::perms::others_write);
    EXPECT_EQ(asClerk(secondClerk, enterMember), "stop 5 at open merlanto.log");
    EXPECT_EQ(fs::file_size(shop / "socios.mto"), 0u);
}

// Links the program follows: the clerk's own, the folder owner's (an administrator's
// arrangement), root's.
struct TrustedLink {
    const char* name;
    uid_t linkOwner;
};

void PrintTo(const TrustedLink& c, std::ostream* out) {
    *out << c.name;
}

class ATrustedLink : public SharedFolder, public testing::WithParamInterface<TrustedLink> {};

TEST_P(ATrustedLink, IsFollowed) {
    shopFile("socios.mto", {});
    // The history kept in a folder of the shop's owner beside the shop.
    const fs::path logs = folder.path() / "registros";
    test::makeShopFolder(logs, sharedFolder);
    const fs::path history = logs / "merlanto.log";
    test::writeFileBytes(history, {});
    ASSERT_EQ(::chown(history.c_str(), shopOwner, shopGroup), 0);
    fs::permissions(history, fs::perms::owner_read | fs::perms::owner_write |
                                 fs::perms::group_read | fs::perms::group_write);
    test::plantLink(history, shop / "merlanto.log", GetParam().linkOwner);

    EXPECT_EQ(asClerk(secondClerk, enterMember), "done");

    EXPECT_EQ(test::fileLines(history).size(), 1u);
    EXPECT_EQ(fs::file_size(shop / "socios.mto"), MemberRecord::size);
}

INSTANTIATE_TEST_SUITE_P(Cases, ATrustedLink,
                         testing::Values(TrustedLink{"the_clerks_own", secondClerk},
                                         TrustedLink{"the_folder_owners", shopOwner},
                                         TrustedLink{"roots", 0}),
                         [](const testing::TestParamInfo<TrustedLink>& testCase) {
                             return std::string(testCase.param.name);
                         });

TEST_F(SharedFolder, ATrustedLinkToAHistoryNotYetThereMakesIt) {
    shopFile("socios.mto", {});
    const fs::path logs = folder.path() / "registros";
    test::makeShopFolder(logs, sharedFolder);
    test::plantLink(logs / "merlanto.log", shop / "merlanto.log", shopOwner);
    EXPECT_EQ(asClerk(secondClerk, enterMember), "done");
    EXPECT_EQ(test::fileLines(logs / "merlanto.log").size(), 1u);
}

// Permissions and group of a file, as "0664 52000".
std::string modeAndGroup(const fs::path& file) {
    struct stat status {};
    if (::lstat(file.c_str(), &status) != 0) return "missing";
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", status.st_mode & 07777);
    return std::string(mode) + " " + std::to_string(status.st_gid);
}

struct FirstClerk {
    const char* name;
    uid_t folderOwner;
    fs::perms folder;
    mode_t umask;
    std::string files;  // the mode and group of every file the first clerk made
};

void PrintTo(const FirstClerk& c, std::ostream* out) {
    *out << c.name;
}

class FilesOfAFirstClerk : public SharedFolder, public testing::WithParamInterface<FirstClerk> {};

TEST_P(FilesOfAFirstClerk, AreTheGroupsWhenTheFolderIs) {
    ASSERT_EQ(::chown(shop.c_str(), GetParam().folderOwner, shopGroup), 0);
    fs::permissions(shop, GetParam().folder);
    ASSERT_EQ(asClerk(
                  firstClerk,
                  [] {
                      startCounter();
                      enterMember();
                      OutputFile exported("socios.csv");
                      exported.write("code\r\n15\r\n");
                      exported.commit();
                  },
                  GetParam().umask),
              "done");
    for (const char* name :
         {"juegos.mto", "nuevas.mto", "socios.mto", "merlanto.log", "socios.csv"}) {
        EXPECT_EQ(modeAndGroup(shop / name), GetParam().files) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FilesOfAFirstClerk,
    testing::Values(
        FirstClerk{"shared_umask_022", shopOwner, sharedFolder, 022, "0664 52000"},
        FirstClerk{"shared_umask_077", shopOwner, sharedFolder, 077, "0660 52000"},
        // Without the set-group-ID bit the system gives a new file the clerk's own group.
        FirstClerk{"shared_without_setgid", shopOwner, sharedFolder & ~fs::perms::set_gid, 022,
                   "0664 52000"},
        // The clerk's own folder, which the group may not write to: the umask has its way.
        FirstClerk{"not_shared", firstClerk, openFolder, 022, "0644 52001"}),
    [](const testing::TestParamInfo<FirstClerk>& testCase) {
        return std::string(testCase.param.name);
    });

TEST_F(SharedFolder, TheSecondClerkWorksOnTheFilesTheFirstMade) {
    ASSERT_EQ(asClerk(firstClerk,
                      [] {
                          startCounter();
                          enterMember();
                          appendRecord(MOVIES_FILE, test::movie());
                      }),
              "done");
    EXPECT_EQ(asClerk(secondClerk,
                      [] {
                          startCounter();
                          enterMember();
                          rentMovie();
                      }),
              "done");
    EXPECT_EQ(fs::file_size(shop / "socios.mto"), 2 * MemberRecord::size);
    EXPECT_EQ(test::fileLines(shop / "merlanto.log").size(), 4u);
}

TEST_F(SharedFolder, AnImportsNoteIsTheGroupsToo) {
    ASSERT_EQ(asClerk(firstClerk,
                      [&] {
                          startCounter();
                          RecordFile file = openRecordFile(MEMBERS_FILE, MemberRecord::size);
                          BatchAppend batch(file);
                          batch.write(test::memberBytes());
                          // The note of a batch not finished stays, as after a crash.
                          const std::string note = modeAndGroup(shop / "socios.mto.import");
                          if (note != "0664 52000") throw std::runtime_error(note);
                          batch.finish();
                      }),
              "done");
    EXPECT_FALSE(fs::exists(shop / "socios.mto.import"));
}

}  // namespace
}  // namespace merlanto
