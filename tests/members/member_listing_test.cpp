// " Listar socios" through the scripted terminal: one member a page in file order, the heading
// on the first page only, Esc ending at once, extended keys read whole, and the notice for an
// empty file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "members/member_commands.h"
#include "screens/drawing.h"
#include "store/records.h"
#include "support/command_test.h"
#include "support/record_builders.h"
#include "support/record_files.h"
#include "support/screen_text.h"

namespace merlanto {
namespace {

using test::Ending;
using test::Key;
using test::member;
using test::rowText;

// Each test writes "socios.mto", queues keys, draws the work panel and runs listMembers, then
// reads the screens the program waited on. There is one such screen for each page, so the snapshot
// count tells how many members were shown, and counter.currentMember tells which record was read
// last. scriptDone() completes the picture by showing that the keys were used up exactly. This
// constant is the prompt that closes a page.
constexpr const char* kPageEnd = " PULSE UNA TECLA PARA CONTINUAR O ESCAPE PARA CANCELAR";

// The text written from column 2 of a row, without the blanks and empty cells after it.
std::string textAt(const Screen& screen, int row) {
    // Asking for a single row gives a single string, hence front(). Trailing blanks are lost here,
    // so a test that cares about them must use rowText() instead.
    return test::rows(screen, row, row, 2, 60).front();
}

// There is no SetUp() here, so each test must write "socios.mto" itself before calling list().
class MemberListing : public test::CommandTest {
  protected:
    test::RunOutcome list() {
        drawPanel(console, 1, 3, 80, 23, "");  // the main loop's work panel
        return run(listMembers);
    }
};

TEST_F(MemberListing, OneMemberAPageHeadingOnlyOnTheFirst) {
    // The second member has empty texts, a negative D.N.I. and a zero phone, to show that such
    // values are printed as they are and the record is not skipped.
    test::writeRecords("socios.mto",
                       std::vector<MemberRecord>{
                           member({.name = "Ana Lopez",
                                   .dni = 222,
                                   .address = "Sol 1",
                                   .phone = 915551234,
                                   .code = 7}),
                           member({.name = "", .dni = -3, .address = "", .phone = 0, .code = 8}),
                       });
    // One key for each page: 'x' moves on to the second member and 13 ends the listing after it.
    terminal.byte('x').byte(13);
    ASSERT_EQ(list().ending, Ending::returned);
    // Must stop the test on failure, because both snapshots are indexed below.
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
    // Row 5 holds the heading and row 6 is blank, both checked above, so the loop starts at entry
    // 1 on row 7. The page prompt, entry 8, falls on row 14.
    for (std::size_t i = 1; i < firstPage.size(); ++i)
        EXPECT_EQ(textAt(first, 6 + static_cast<int>(i)), firstPage[i]) << "row " << 6 + i;

    // The next page starts at the top of the cleared window; empty texts stay empty.
    const Screen& second = terminal.snapshots()[1];
    // Without the heading and its blank row the card sits two rows higher: the name is on row 5
    // and the page prompt on row 12.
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
    // textAt() dropped the blank after the colon, so this checks that the label is still written
    // in full when the name is empty.
    EXPECT_EQ(rowText(second, 5, 2, 15), " Nombre     : ");
    EXPECT_EQ(second.cell(2, 5).attribute, attributeOf(10, 0));

    // The key after the last member clears the window and ends the listing.
    EXPECT_EQ(textAt(console.screen(), 5), "");
    EXPECT_EQ(counter.currentMember.code, 8);
    EXPECT_TRUE(terminal.scriptDone());
    EXPECT_TRUE(test::wholeScreenWindow(console.screen()));
}

TEST_F(MemberListing, EscEndsAtOnceAndExtendedKeysCountAsOneKey) {
    struct Case {
        std::vector<Key> keys;
        std::size_t pagesShown;
        std::int32_t lastCode;
    };
    // The last case tells whole keys from single bytes. An extended key sends two bytes, so if
    // each byte counted as a key, Down alone would turn two pages and F1's first byte would end
    // the listing, leaving input unread. Read whole, Down, F1 and Enter each answer one page.
    const Case cases[] = {
        {{Key::Escape}, 1, 1},
        {{Key::Enter, Key::Escape}, 2, 2},
        {{Key::Down, Key::F1, Key::Enter}, 3, 3},
    };
    for (const Case& c : cases) {
        test::writeRecords(
            "socios.mto",
            std::vector<MemberRecord>{
                member({.name = "A", .dni = 1, .address = "a", .phone = 1, .code = 1}),
                member({.name = "B", .dni = 2, .address = "b", .phone = 2, .code = 2}),
                member({.name = "C", .dni = 3, .address = "c", .phone = 3, .code = 3})});
        test::ScriptedTerminal fresh;
        test::FreshCounter session(fresh);
        for (Key key : c.keys)
            fresh.key(key);
        drawPanel(session.console, 1, 3, 80, 23, "");
        EXPECT_EQ(test::runCommand(session.counter, listMembers).ending, Ending::returned)
            << c.pagesShown;
        EXPECT_EQ(fresh.snapshots().size(), c.pagesShown);
        // With Esc this also proves that the next record is not read before the key is looked at:
        // after one page the code is still 1.
        EXPECT_EQ(session.counter.currentMember.code, c.lastCode);
        // Every key byte was read, and no more: an extended key is taken whole.
        EXPECT_TRUE(fresh.scriptDone()) << c.pagesShown;
    }
}

TEST_F(MemberListing, EscEndsWithNoNoticeAndTheCardLeftOnScreen) {
    test::writeRecords(
        "socios.mto",
        std::vector<MemberRecord>{
            member({.name = "Ana", .dni = 1, .address = "Sol", .phone = 1, .code = 1}),
            member({.name = "Luis", .dni = 2, .address = "Luna", .phone = 2, .code = 2})});
    terminal.key(Key::Escape);
    list();
    // The card is still on rows 7 and 14, unlike the end of the list, where the last key clears
    // the window.
    EXPECT_EQ(textAt(terminal.presented(), 7), " Nombre     : Ana");
    EXPECT_EQ(textAt(terminal.presented(), 14), kPageEnd);
}

TEST_F(MemberListing, NoMembersGivesTheNoticeAndTakesOneWholeKey) {
    // The second file has 100 bytes, less than one 214-byte record, and must be treated like the
    // empty one: no member is shown from the fragment.
    const std::vector<std::vector<std::uint8_t>> files = {{}, std::vector<std::uint8_t>(100, 7)};
    for (const auto& bytes : files) {
        test::writeFileBytes("socios.mto", bytes);
        test::ScriptedTerminal fresh;
        test::FreshCounter session(fresh);
        // Down sends two bytes, so scriptDone() below fails if the notice takes only the first of
        // them.
        fresh.key(Key::Down);
        drawPanel(session.console, 1, 3, 80, 23, "");
        EXPECT_EQ(test::runCommand(session.counter, listMembers).ending, Ending::returned);
        ASSERT_EQ(fresh.snapshots().size(), 1u);
        const Screen& shown = fresh.snapshots()[0];
        EXPECT_EQ(rowText(shown, 5, 2, 24), " Listado de los socios ");
        EXPECT_EQ(textAt(shown, 6), "");
        EXPECT_EQ(textAt(shown, 7), " No se han encontrado socios");
        EXPECT_EQ(shown.cursorScreenRow(), 8);
        EXPECT_TRUE(fresh.scriptDone()) << bytes.size();
        // The listing must leave the file as it found it, including a fragment too short to be a
        // record.
        EXPECT_EQ(test::readFileBytes("socios.mto"), bytes);
    }
}

TEST_F(MemberListing, ChosenFromTheSocioMenuInItsPanel) {
    test::writeRecords("socios.mto",
                       std::vector<MemberRecord>{member(
                           {.name = "Ana", .dni = 1, .address = "Sol", .phone = 1, .code = 1})});
    test::ScriptedTerminal program;
    // With one member a single key ends the listing; the program then waits for more input and the
    // script runs out.
    program.choose("Socio", " Listar socios").byte('x');
    EXPECT_EQ(test::runWholeProgram(program).ending, Ending::scriptEnded);
    const Screen* page = test::findScreenWith(program, " Nombre     : Ana", 7);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->cell(1, 3).character, 249);
    EXPECT_EQ(page->cell(80, 23).character, 188);
}

}  // namespace
}  // namespace merlanto
