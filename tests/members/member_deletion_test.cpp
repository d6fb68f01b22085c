// " Borrar todos socios" through the scripted terminal: the warning panel, the S/N key, and the
// members file afterwards: present and empty after a yes, byte for byte as it was otherwise,
// and a notice when this user may not change it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/console.h"
#include "members/member_commands.h"
#include "support/command_test.h"
#include "support/isolated_run.h"
#include "support/record_builders.h"
#include "support/screen_text.h"

namespace merlanto {
namespace {

using test::Ending;
using test::memberBytes;
using test::rowText;

const std::vector<std::uint8_t> kThreeMembers = test::joined({
    memberBytes({.name = "Ana", .dni = 1, .address = "Sol", .phone = 1, .code = 1}),
    memberBytes({.name = "Luis", .dni = 2, .address = "Luna", .phone = 2, .code = 2}),
    memberBytes({.name = "Eva", .dni = 3, .address = "Mar", .phone = 3, .code = 3}),
});

using MemberDeletion = test::CommandTest;

TEST_F(MemberDeletion, WarnsInAPanelOf67Columns) {
    test::writeFileBytes("socios.mto", kThreeMembers);
    terminal.byte('n');
    ASSERT_EQ(test::runCommand(counter, deleteAllMembers).ending, Ending::returned);
    const Screen& asked = terminal.snapshots().front();
    EXPECT_EQ(asked.cell(1, 3).character, 249);
    EXPECT_EQ(asked.cell(67, 3).character, 187);
    EXPECT_EQ(asked.cell(67, 10).character, 188);
    EXPECT_EQ(asked.cell(68, 3).character, ' ');
    // Window (3,5)-(65,9), 63 columns: the warning's last two characters wrap.
    EXPECT_EQ(rowText(asked, 5, 3, 65), std::string(63, ' '));
    EXPECT_EQ(rowText(asked, 6, 3, 65),
              " ¡¡ ATENCION !! Se van a borrar todos los registros de los soci");
    EXPECT_EQ(rowText(asked, 7, 3, 5), "os ");
    EXPECT_EQ(rowText(asked, 8, 3, 27), " ¿Desea Continuar? (S/N) ");
    EXPECT_EQ(asked.cursorScreenRow(), 9);
    EXPECT_EQ(asked.cell(3, 8).attribute, attributeOf(10, 0));
}

TEST_F(MemberDeletion, YesLeavesTheFilePresentAndEmpty) {
    const std::vector<std::uint8_t> movies(std::size_t{1431} * 2, 0x5A);
    struct Case {
        std::uint8_t key;
        bool fileThere;
        std::vector<std::uint8_t> members;
    };
    const Case cases[] = {
        {'s', true, kThreeMembers}, {'S', true, kThreeMembers}, {'s', true, {}}, {'S', false, {}}};
    for (const Case& c : cases) {
        if (c.fileThere) test::writeFileBytes("socios.mto", c.members);
        test::writeFileBytes("nuevas.mto", movies);
        test::ScriptedTerminal fresh;
        test::FreshCounter session(fresh);
        fresh.byte(c.key);
        EXPECT_EQ(test::runCommand(session.counter, deleteAllMembers).ending, Ending::returned);
        ASSERT_TRUE(std::filesystem::exists("socios.mto"));
        EXPECT_EQ(std::filesystem::file_size("socios.mto"), 0u);
        EXPECT_EQ(test::readFileBytes("nuevas.mto"), movies);
        EXPECT_TRUE(test::wholeScreenWindow(session.console.screen()));
        EXPECT_TRUE(fresh.scriptDone());
    }
}

TEST_F(MemberDeletion, AnyOtherKeyLeavesTheFileByteForByte) {
    // The last is an extended key, Up: 0 and its scan code.
    const std::vector<std::uint8_t> keys[] = {{'n'}, {'N'}, {'x'}, {13}, {27}, {0, 72}};
    for (const auto& key : keys) {
        test::writeFileBytes("socios.mto", kThreeMembers);
        test::ScriptedTerminal fresh;
        test::FreshCounter session(fresh);
        for (const std::uint8_t b : key)
            fresh.byte(b);
        EXPECT_EQ(test::runCommand(session.counter, deleteAllMembers).ending, Ending::returned)
            << int{key[0]};
        EXPECT_EQ(test::readFileBytes("socios.mto"), kThreeMembers) << int{key[0]};
        EXPECT_TRUE(fresh.scriptDone());
        EXPECT_TRUE(test::wholeScreenWindow(session.console.screen()));
    }
}

// The answer is one whole key: an extended key is a no and leaves nothing behind, so Alt+S does
// not open "Socio" afterwards and Delete (0 and 83, a capital S) deletes nothing.
TEST_F(MemberDeletion, AnExtendedKeyIsANoAndLeavesNothingForTheMenus) {
    for (const auto script : {+[](test::ScriptedTerminal& t) { t.alt('s'); },
                              +[](test::ScriptedTerminal& t) { t.key(test::Key::Delete); }}) {
        test::writeFileBytes("socios.mto", kThreeMembers);
        test::ScriptedTerminal fresh;
        test::FreshCounter session(fresh);
        script(fresh);
        EXPECT_EQ(test::runCommand(session.counter, deleteAllMembers).ending, Ending::returned);
        EXPECT_TRUE(fresh.scriptDone());
        EXPECT_EQ(test::readFileBytes("socios.mto"), kThreeMembers);
    }
}

// The file is emptied in place: a folder the user cannot write is no obstacle, and nothing
// more is shown than the question. A history file already there (writable like the members
// file) gets the deletion; without one, none can be made there, so nothing is written down (the
// counter said so at start) rather than a file failure after the deletion.
class MemberDeletionInAReadOnlyFolder : public MemberDeletion,
                                        public testing::WithParamInterface<bool> {};

TEST_P(MemberDeletionInAReadOnlyFolder, StillDeletesTheMembers) {
    const bool historyThere = GetParam();
    test::writeFileBytes("socios.mto", kThreeMembers);
    if (historyThere) test::writeFileBytes("merlanto.log", {});
    ASSERT_EQ(::chmod(folder.path().c_str(), 0555), 0);
    const std::string outcome = test::outcomeInChild([] {
        test::obeyFilePermissions();
        test::ScriptedTerminal child;
        test::FreshCounter session(child);
        child.byte('s');
        if (test::runCommand(session.counter, deleteAllMembers).ending != Ending::returned)
            throw std::runtime_error("the command did not return");
        if (child.snapshots().size() != 1) throw std::runtime_error("something was shown");
    });
    ::chmod(folder.path().c_str(), 0755);
    if (outcome.starts_with("skip: ")) GTEST_SKIP() << outcome;
    EXPECT_EQ(outcome, "done");
    EXPECT_EQ(std::filesystem::file_size("socios.mto"), 0u);
    if (historyThere) {
        const std::vector<std::uint8_t> history = test::readFileBytes("merlanto.log");
        EXPECT_NE(std::string(history.begin(), history.end()).find("\"delete_members\""),
                  std::string::npos);
    } else {
        EXPECT_FALSE(std::filesystem::exists("merlanto.log"));
    }
}

INSTANTIATE_TEST_SUITE_P(History, MemberDeletionInAReadOnlyFolder, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& testCase) {
                             return testCase.param ? std::string("with_its_history_file")
                                                   : std::string("without_a_history_file");
                         });

// A members file this user may only read: a confirmed deletion says it could not delete them,
// waits for a key, and every member is still there.
TEST_F(MemberDeletion, MembersThatCannotBeDeletedAreReportedAndKept) {
    test::writeFileBytes("socios.mto", kThreeMembers);
    ASSERT_EQ(::chmod("socios.mto", 0444), 0);
    const std::string outcome = test::outcomeInChild([] {
        test::obeyFilePermissions();
        test::ScriptedTerminal child;
        test::FreshCounter session(child);
        child.byte('S').key(test::Key::Down);
        if (test::runCommand(session.counter, deleteAllMembers).ending != Ending::returned)
            throw std::runtime_error("the command did not return");
        if (!child.scriptDone()) throw std::runtime_error("the whole key was not taken");
        const Screen& told = child.snapshots().back();
        if (rowText(told, 8, 3, 27) != " ¿Desea Continuar? (S/N) ")
            throw std::runtime_error("the question is gone");
        if (rowText(told, 9, 3, 37) != " No se han podido borrar los socios")
            throw std::runtime_error("no notice: " + rowText(told, 9, 3, 65));
        if (!test::wholeScreenWindow(session.console.screen())) throw std::runtime_error("window");
    });
    if (outcome.starts_with("skip: ")) GTEST_SKIP() << outcome;
    EXPECT_EQ(outcome, "done");
    EXPECT_EQ(test::readFileBytes("socios.mto"), kThreeMembers);
    // Nothing was deleted, so the history tells of nothing.
    EXPECT_FALSE(std::filesystem::exists("merlanto.log"));
}

// Emptied in place: the file the shop set up keeps its owner's permissions.
TEST_F(MemberDeletion, TheEmptiedFileKeepsItsPermissions) {
    test::writeFileBytes("socios.mto", kThreeMembers);
    ASSERT_EQ(::chmod("socios.mto", 0640), 0);
    terminal.byte('s');
    EXPECT_EQ(test::runCommand(counter, deleteAllMembers).ending, Ending::returned);
    struct stat after {};
    ASSERT_EQ(::stat("socios.mto", &after), 0);
    EXPECT_EQ(after.st_size, 0);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
}

TEST_F(MemberDeletion, AfterDeletionTheListingAndSearchFindNobody) {
    test::writeFileBytes("socios.mto", kThreeMembers);
    test::ScriptedTerminal program;
    program.choose("Socio", " Borrar todos socios").byte('s');
    program.choose("Socio", " Listar socios").byte('x');
    program.choose("Socio", " Buscar socio").line("2").byte('x');
    EXPECT_EQ(test::runWholeProgram(program).ending, Ending::scriptEnded);
    EXPECT_NE(test::findScreenWith(program, " ¿Desea Continuar? (S/N) ", 8), nullptr);
    EXPECT_NE(test::findScreenWith(program, " No se han encontrado socios", 7), nullptr);
    EXPECT_NE(test::findScreenWith(program, " El Socio de DNI numero 2 no se ha encontrado", 5),
              nullptr);
    EXPECT_EQ(std::filesystem::file_size("socios.mto"), 0u);
}

}  // namespace
}  // namespace merlanto
