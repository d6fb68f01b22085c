// " Buscar socio" through the scripted terminal: the question panel, the card of the first
// member with the D.N.I. typed, the not-found line, and the single key byte at the end.
#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "members/member_commands.h"
#include "shell/menu_state.h"
#include "store/records.h"
#include "support/command_test.h"
#include "support/record_builders.h"
#include "support/record_files.h"
#include "support/screen_text.h"

namespace merlanto {
namespace {

using test::Ending;
using test::member;
using test::rowText;

// Drives the member search from end to end: a test writes a members file, queues the keys to type,
// runs the command and then reads characters, colours and the cursor off the simulated screen. The
// file and the keys have to be in place before the command runs, because it takes its input from
// both. Tests that need several runs, or the whole program with its menus, build their own
// terminal and counter session instead of using the fixture's.
class MemberSearch : public test::CommandTest {
  protected:
    void store(const std::vector<MemberRecord>& members) {
        test::writeRecords("socios.mto", members);
    }
    // The extra byte answers the wait for a key after the card or the notice. Without it the
    // script would run out while the command was still waiting, and the run could not end as
    // returned.
    test::RunOutcome search(const std::string& dni) {
        terminal.line(dni).byte('x');
        return run(findMemberByDni);
    }
};

// Only the first snapshot is read, the screen as it stood when the command first waited for input,
// so the result of searching an empty file plays no part. The three cells fix the panel's corners
// at columns 1 and 50 and rows 3 and 10.
TEST_F(MemberSearch, AsksInTheSmallPanel) {
    store({});
    search("5");
    const Screen& asked = terminal.snapshots().front();
    EXPECT_EQ(asked.cell(1, 3).character, 249);
    EXPECT_EQ(asked.cell(50, 3).character, 187);
    EXPECT_EQ(asked.cell(50, 10).character, 188);
    // Window (3,5)-(49,9): an empty first row, the question on the second.
    EXPECT_EQ(rowText(asked, 5, 3, 49), std::string(47, ' '));
    // Columns 3 to 42 are 40 cells, the length of the question with its trailing space. The answer
    // goes on the row below, from the window's left edge.
    EXPECT_EQ(rowText(asked, 6, 3, 42), "Introduzca el D.N.I. del socio a buscar ");
    EXPECT_EQ(asked.cursorScreenColumn(), 3);
    EXPECT_EQ(asked.cursorScreenRow(), 7);
}

// Luis does not match and comes first, so the scan has to go past a record before it finds one.
TEST_F(MemberSearch, ShowsTheFirstMemberWithThatDniAddressBeforeDni) {
    store(
        {member({.name = "Luis", .dni = 111, .address = "Luna 2", .phone = 6, .code = 8}),
         member(
             {.name = "Ana Lopez", .dni = 222, .address = "Sol 1", .phone = 915551234, .code = 7}),
         member({.name = "Otra", .dni = 222, .address = "Mar 3", .phone = 9, .code = 9})});
    EXPECT_EQ(search("222").ending, Ending::returned);
    // Full panel, window (2,5)-(60,17): a blank row, the card, two empty rows, the notice.
    EXPECT_EQ(screen().cell(1, 3).character, 249);
    EXPECT_EQ(screen().cell(80, 23).character, 188);
    const std::pair<int, std::string> rows[] = {
        {6, " Nombre     : Ana Lopez"}, {7, " Direccion  : Sol 1"},
        {8, " D.N.I.     : 222"},       {9, " Telefono   : 915551234"},
        {10, " Codigo     : 7"},        {13, " PULSE UNA TECLA PARA CONTINUAR"},
    };
    for (const auto& [row, text] : rows) {
        // The text starts at column 2, so it ends at 1 plus its length: the 17 characters of the
        // D.N.I. line end at column 18.
        const int end = 1 + static_cast<int>(text.size());
        EXPECT_EQ(rowText(screen(), row, 2, end), text) << "row " << row;
        // The cell after the text must still hold 0: a line padded with spaces would match above
        // but fail here.
        EXPECT_EQ(screen().cell(end + 1, row).character, 0) << "row " << row;
    }
    EXPECT_EQ(rowText(screen(), 11, 2, 60), std::string(59, ' '));
    EXPECT_EQ(rowText(screen(), 12, 2, 60), std::string(59, ' '));
    EXPECT_EQ(screen().cell(2, 6).attribute, attributeOf(10, 0));
    // The scan stopped at the first match: the later one with the same D.N.I. was not read.
    EXPECT_EQ(counter.currentMember.name.view(), "Ana Lopez");
    EXPECT_TRUE(terminal.scriptDone());
    EXPECT_TRUE(test::wholeScreenWindow(console.screen()));
}

// The notice prints the number that was read, not the characters typed: $1E is hexadecimal, 16 +
// 14, and shows as 30. The stored numbers are near misses, 124 for 123, 5 for -5 and 31 for 30, so
// neither a neighbour nor a lost sign may count as a match.
TEST_F(MemberSearch, NotFoundSaysSoWithTheNumberAsTyped) {
    struct Case {
        std::vector<MemberRecord> members;
        std::string typed;
        std::string shown;
    };
    const Case cases[] = {
        {{}, "123", " El Socio de DNI numero 123 no se ha encontrado"},
        {{member({.name = "Ana", .dni = 124, .address = "Sol", .phone = 1, .code = 1})},
         "123",
         " El Socio de DNI numero 123 no se ha encontrado"},
        {{member({.name = "Ana", .dni = 5, .address = "Sol", .phone = 1, .code = 1})},
         "-5",
         " El Socio de DNI numero -5 no se ha encontrado"},
        {{member({.name = "Ana", .dni = 31, .address = "Sol", .phone = 1, .code = 1})},
         "$1E",
         " El Socio de DNI numero 30 no se ha encontrado"},
    };
    for (const Case& c : cases) {
        store(c.members);
        // A new terminal and session for each case keep the screen and keys of one case out of the
        // next.
        test::ScriptedTerminal fresh;
        test::FreshCounter session(fresh);
        fresh.line(c.typed).byte('x');
        EXPECT_EQ(test::runCommand(session.counter, findMemberByDni).ending, Ending::returned)
            << c.typed;
        const Screen& shown = fresh.presented();
        EXPECT_EQ(rowText(shown, 5, 2, 1 + static_cast<int>(c.shown.size())), c.shown) << c.typed;
        // The window was cleared: the blank line written before the scan is gone too.
        EXPECT_EQ(rowText(shown, 6, 2, 60), std::string(59, ' ')) << c.typed;
        EXPECT_TRUE(fresh.scriptDone()) << c.typed;
    }
}

// 70000 - 65536 is 4464, so the two numbers share their low 16 bits. Bajo is stored first, and a
// comparison of only those bits would stop at him.
TEST_F(MemberSearch, AllThirtyTwoBitsOfTheDniAreCompared) {
    store({member({.name = "Bajo", .dni = 4464, .address = "Sol", .phone = 1, .code = 1}),
           member({.name = "Alto", .dni = 70000, .address = "Luna", .phone = 2, .code = 2})});
    search("70000");
    EXPECT_EQ(rowText(screen(), 6, 2, 19), " Nombre     : Alto");
}

TEST_F(MemberSearch, AnExtendedKeyLeavesItsScanCodeForTheMenuBar) {
    store({member({.name = "Ana", .dni = 7, .address = "Sol", .phone = 1, .code = 1})});
    test::ScriptedTerminal program;
    // Alt+N at the card then opens "Nuevo".
    program.choose("Socio", " Buscar socio").line("7").alt('n');
    test::FreshCounter shop(program);
    // Nothing in the script leaves the program, so the run ends when the keys run out, with the
    // menu that Alt+N opened still on the screen.
    EXPECT_EQ(test::runWholeProgram(shop).ending, Ending::scriptEnded);
    EXPECT_NE(test::findScreenWith(program, " Nombre     : Ana", 6), nullptr);
    EXPECT_EQ(shop.menu.currentMenu, 0);
    EXPECT_EQ(rowText(program.presented(), 5, 3, 29), " Nueva pelicula de alquiler");
}

}  // namespace
}  // namespace merlanto
