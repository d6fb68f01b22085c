// " Listar socios" through the scripted terminal: one member a page in file order, the heading
// on the first page only, Esc ending at once, extended keys read whole, and the notice for an
// empty file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "member_fixtures.h"
#include "members/member_commands.h"
#include "screens/drawing.h"
#include "store/record_buffers.h"
#include "support/program_run.h"
#include "support/record_files.h"
#include "support/scripted_terminal.h"
#include "support/test_folder.h"

namespace merlanto {
namespace {

using test::Ending;
using test::Key;
using test::member;
using test::rowText;

constexpr const char* kPageEnd = " PULSE UNA TECLA PARA CONTINUAR O ESCAPE PARA CANCELAR";

// The text written from column 2 of a row, without the blanks and empty cells after it.
std::string textAt(const Screen& screen, int row) {
    std::string text = rowText(screen, row, 2, 60);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

class MemberListing : public ::testing::Test {
  protected:
    void SetUp() override { test::startFresh(terminal); }
    test::RunOutcome list() {
        drawPanel(1, 3, 80, 23, "");  // the main loop's work panel
        return test::runCommand(listMembers);
    }

    test::TestFolder folder;
    test::ScriptedTerminal terminal;
};

TEST_F(MemberListing, OneMemberAPageHeadingOnlyOnTheFirst) {
    test::writeRecords("socios.mto", std::vector<MemberRecord>{
                                         member("Ana Lopez", 222, "Sol 1", 915551234, 7),
                                         member("", -3, "", 0, 8),
                                     });
    terminal.byte('x').byte(13);
    ASSERT_EQ(list().ending, Ending::returned);
    ASSERT_EQ(terminal.snapshots().size(), 2u);

    const Screen& first = terminal.snapshots()[0];
    const std::vector<std::string> firstPage = {
        " Listado de los socios",
        " Nombre     : Ana Lopez",
        " Direccion  : Sol 1",
        " D.N.I.     : 222",
        " Telefono   : 915551234",
        " Codigo     : 7",
        "",
        "",
        kPageEnd,
    };
    EXPECT_EQ(rowText(first, 5, 2, 24), " Listado de los socios ");
    EXPECT_EQ(textAt(first, 6), "");
    for (std::size_t i = 1; i < firstPage.size(); ++i)
        EXPECT_EQ(textAt(first, 6 + static_cast<int>(i)), firstPage[i]) << "row " << 6 + i;

    // The next page starts at the top of the cleared window; empty texts stay empty.
    const Screen& second = terminal.snapshots()[1];
    const std::vector<std::string> secondPage = {
        " Nombre     :",
        " Direccion  :",
        " D.N.I.     : -3",
        " Telefono   : 0",
        " Codigo     : 8",
        "",
        "",
        kPageEnd,
        "",
    };
    for (std::size_t i = 0; i < secondPage.size(); ++i)
        EXPECT_EQ(textAt(second, 5 + static_cast<int>(i)), secondPage[i]) << "row " << 5 + i;
    EXPECT_EQ(rowText(second, 5, 2, 15), " Nombre     : ");
    EXPECT_EQ(second.cell(2, 5).attribute, attributeOf(10, 0));

    // The key after the last member clears the window and ends the listing.
    EXPECT_EQ(textAt(consoleScreen(), 5), "");
    EXPECT_EQ(currentMember.code, 8);
    EXPECT_TRUE(terminal.scriptDone());
    EXPECT_TRUE(test::wholeScreenWindow(consoleScreen()));
}

TEST_F(MemberListing, EscEndsAtOnceAndExtendedKeysCountAsOneKey) {
    struct Case {
        std::vector<Key> keys;
        std::size_t pagesShown;
        std::int32_t lastCode;
    };
    const Case cases[] = {
        {{Key::Escape}, 1, 1},
        {{Key::Enter, Key::Escape}, 2, 2},
        {{Key::Down, Key::F1, Key::Enter}, 3, 3},
    };
    for (const Case& c : cases) {
        test::writeRecords("socios.mto", std::vector<MemberRecord>{member("A", 1, "a", 1, 1),
                                                                   member("B", 2, "b", 2, 2),
                                                                   member("C", 3, "c", 3, 3)});
        test::ScriptedTerminal fresh;
        test::startFresh(fresh);
        for (Key key : c.keys)
            fresh.key(key);
        drawPanel(1, 3, 80, 23, "");
        EXPECT_EQ(test::runCommand(listMembers).ending, Ending::returned) << c.pagesShown;
        EXPECT_EQ(fresh.snapshots().size(), c.pagesShown);
        EXPECT_EQ(currentMember.code, c.lastCode);
        // Every key byte was read, and no more: an extended key is taken whole.
        EXPECT_TRUE(fresh.scriptDone()) << c.pagesShown;
    }
}

TEST_F(MemberListing, EscEndsWithNoNoticeAndTheCardLeftOnScreen) {
    test::writeRecords("socios.mto", std::vector<MemberRecord>{member("Ana", 1, "Sol", 1, 1),
                                                               member("Luis", 2, "Luna", 2, 2)});
    terminal.key(Key::Escape);
    list();
    EXPECT_EQ(textAt(terminal.presented(), 7), " Nombre     : Ana");
    EXPECT_EQ(textAt(terminal.presented(), 14), kPageEnd);
}

TEST_F(MemberListing, NoMembersGivesTheNoticeAndTakesOneWholeKey) {
    const std::vector<std::vector<std::uint8_t>> files = {{}, std::vector<std::uint8_t>(100, 7)};
    for (const auto& bytes : files) {
        test::writeFileBytes("socios.mto", bytes);
        test::ScriptedTerminal fresh;
        test::startFresh(fresh);
        fresh.key(Key::Down);
        drawPanel(1, 3, 80, 23, "");
        EXPECT_EQ(test::runCommand(listMembers).ending, Ending::returned);
        ASSERT_EQ(fresh.snapshots().size(), 1u);
        const Screen& shown = fresh.snapshots()[0];
        EXPECT_EQ(rowText(shown, 5, 2, 24), " Listado de los socios ");
        EXPECT_EQ(textAt(shown, 6), "");
        EXPECT_EQ(textAt(shown, 7), " No se han encontrado socios");
        EXPECT_EQ(shown.cursorScreenRow(), 8);
        EXPECT_TRUE(fresh.scriptDone()) << bytes.size();
        EXPECT_EQ(test::readFileBytes("socios.mto"), bytes);
    }
}

TEST_F(MemberListing, ChosenFromTheSocioMenuInItsPanel) {
    test::writeRecords("socios.mto", std::vector<MemberRecord>{member("Ana", 1, "Sol", 1, 1)});
    test::ScriptedTerminal program;
    program.alt('s').key(Key::Down).key(Key::Enter).byte('x');
    EXPECT_EQ(test::runWholeProgram(program).ending, Ending::scriptEnded);
    const Screen* page = test::firstSnapshotShowing(program, 7, " Nombre     : Ana");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->cell(1, 3).character, 249);
    EXPECT_EQ(page->cell(80, 23).character, 188);
}

}  // namespace
}  // namespace merlanto
