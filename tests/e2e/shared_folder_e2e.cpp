// The real program in a shop folder its clerks share (2775), each counter run by its own user:
// the first clerk, with umask 022, makes the files and the second then works on them; a link
// the first clerk put in place of the history stops the second clerk's counter with its file
// error and nothing written anywhere. And under the file-size limit (ulimit -f, SIGXFSZ ignored
// as the program ignores it) a write beyond it is the file error of a full disk, with no piece
// of a line or of a record left.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/file_waits.h"
#include "e2e/tmux_session.h"
#include "support/record_builders.h"
#include "support/shop_clerks.h"
#include "support/test_folder.h"

namespace merlanto::test {
namespace {

namespace fs = std::filesystem;

// Types a new member's answers; the last one, the code, writes the member.
void typeMember(TmuxSession& session, const std::string& name, int code) {
    ASSERT_TRUE(session.choose("Socio", " Nuevo socio"));
    const std::vector<std::pair<const char*, std::string>> answers = {
        {" Escriba el nombre completo del nuevo socio", name},
        {" Escriba su D.N.I.", std::to_string(10'000'000 + code)},
        {" Escriba su direccion ", "Calle Mayor 1"},
        {" Escriba su numero de telefono", "915551234"},
        {" Escriba el codigo de socio ", std::to_string(code)}};
    for (const auto& [prompt, answer] : answers) {
        ASSERT_TRUE(session.waitFor(prompt));
        session.line(answer);
    }
}

SessionOptions clerk(uid_t user) {
    SessionOptions options;
    options.user = setprivOptions(user);
    options.shellSetup = "umask 022";
    return options;
}

class SharedShopOnScreen : public testing::Test {
  protected:
    void SetUp() override {
        if (!canBecomeClerks()) GTEST_SKIP() << "only root can become the shop's clerks";
        fs::permissions(folder.path(), openFolder);
        makeShopFolder(shop, sharedFolder);
    }

    TestFolder folder;
    const fs::path shop = folder.path() / "tienda";
};

TEST_F(SharedShopOnScreen, TheSecondClerkWorksOnTheFilesTheFirstClerkMade) {
    TmuxSession first(shop, clerk(firstClerk));
    ASSERT_TRUE(first.waitForMenuBar());
    typeMember(first, "Ana Lopez", 7);
    ASSERT_TRUE(first.waitForMenusClosed());

    TmuxSession second(shop, clerk(secondClerk));
    ASSERT_TRUE(second.waitForMenuBar());
    typeMember(second, "Luis Gil", 8);
    ASSERT_TRUE(second.waitForMenusClosed());
    EXPECT_TRUE(fileLengthBecomes(shop / "socios.mto", std::uintmax_t{2} * 214));
    EXPECT_EQ(fileLines(shop / "merlanto.log").size(), 2u);

    second.keys("M-e");
    EXPECT_EQ(second.waitForExit(), 0);
    first.keys("M-e");
    EXPECT_EQ(first.waitForExit(), 0);
}

TEST_F(SharedShopOnScreen, AnotherClerksLinkInPlaceOfTheHistoryStopsTheCounter) {
    for (const char* name : {"juegos.mto", "nuevas.mto", "socios.mto"}) {
        writeFileBytes(shop / name, {});
        ASSERT_EQ(::chown((shop / name).c_str(), shopOwner, shopGroup), 0);
        fs::permissions(shop / name, fs::perms::owner_read | fs::perms::owner_write |
                                         fs::perms::group_read | fs::perms::group_write);
    }
    const std::string profile = "PATH=$HOME/bin:$PATH\n";
    const fs::path victim = privateFileOf(secondClerk, folder.path(), profile);
    plantLink(victim, shop / "merlanto.log", firstClerk);

    TmuxSession second(shop, clerk(secondClerk));
    ASSERT_TRUE(second.waitForMenuBar());
    typeMember(second, "$(id>~/pwned)", 8);
    EXPECT_EQ(second.waitForExit(), 5);
    EXPECT_TRUE(second.waitFor("Runtime error 005 at open merlanto.log."));

    EXPECT_EQ(textOf(victim), profile);
    EXPECT_EQ(fs::file_size(shop / "socios.mto"), 0u);
}

// A history of whole lines, `length` bytes long.
std::string historyOf(std::size_t length) {
    return "{\"action\":\"new_game\",\"note\":\"" + std::string(length - 32, 'x') + "\"}\n";
}

SessionOptions underTheSizeLimit() {
    SessionOptions options;
    // 2048 bytes in the shell's 512-byte blocks.
    options.shellSetup = "trap '' XFSZ; ulimit -f 4";
    return options;
}

TEST(FileSizeLimitOnScreen, AHistoryLineBeyondItIsTheFileErrorAndLeavesNoPiece) {
    TestFolder folder;
    const std::string history = historyOf(1900);
    writeFileBytes(folder.path() / "merlanto.log", {history.begin(), history.end()});
    TmuxSession session(folder.path(), underTheSizeLimit());
    ASSERT_TRUE(session.waitForMenuBar());
    typeMember(session, "Ana Lopez", 7);
    EXPECT_EQ(session.waitForExit(), 101);
    EXPECT_TRUE(session.waitFor("Runtime error 101 at write merlanto.log."));
    EXPECT_EQ(textOf(folder.path() / "merlanto.log"), history);
}

TEST(FileSizeLimitOnScreen, ARecordBeyondItIsTheFileErrorAndLeavesNoPiece) {
    TestFolder folder;
    std::vector<Bytes> members;
    for (int code = 1; code <= 9; ++code)
        members.push_back(memberBytes({.code = code}));
    const Bytes stored = joined(members);
    writeFileBytes(folder.path() / "socios.mto", stored);
    TmuxSession session(folder.path(), underTheSizeLimit());
    ASSERT_TRUE(session.waitForMenuBar());
    typeMember(session, "Ana Lopez", 10);
    EXPECT_EQ(session.waitForExit(), 101);
    EXPECT_TRUE(session.waitFor("Runtime error 101 at write socios.mto."));
    EXPECT_EQ(readFileBytes(folder.path() / "socios.mto"), stored);
}

}  // namespace
}  // namespace merlanto::test
