// " Buscar socio" through the scripted terminal: the question panel, the card of the first
// member with the D.N.I. typed, the not-found line, and the single key byte at the end.
#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "member_fixtures.h"
#include "members/member_commands.h"
#include "shell/menu_state.h"
#include "store/record_buffers.h"
#include "support/program_run.h"
#include "support/record_files.h"
#include "support/scripted_terminal.h"
#include "support/test_folder.h"

namespace merlanto {
namespace {

using test::Ending;
using test::member;
using test::rowText;

class MemberSearch : public ::testing::Test {
  protected:
    void SetUp() override { test::startFresh(terminal); }
    void store(const std::vector<MemberRecord>& members) {
        test::writeRecords("socios.mto", members);
    }
    test::RunOutcome search(const std::string& dni) {
        terminal.line(dni).byte('x');
        return test::runCommand(findMemberByDni);
    }
    const Screen& screen() { return terminal.presented(); }

    test::TestFolder folder;
    test::ScriptedTerminal terminal;
};

TEST_F(MemberSearch, AsksInTheSmallPanel) {
    store({});
    search("5");
    const Screen& asked = terminal.snapshots().front();
    EXPECT_EQ(asked.cell(1, 3).character, 249);
    EXPECT_EQ(asked.cell(50, 3).character, 187);
    EXPECT_EQ(asked.cell(50, 10).character, 188);
    // Window (3,5)-(49,9): an empty first row, the question on the second.
    EXPECT_EQ(rowText(asked, 5, 3, 49), std::string(47, ' '));
    EXPECT_EQ(rowText(asked, 6, 3, 42), "Introduzca el D.N.I. del socio a buscar ");
    EXPECT_EQ(asked.cursorScreenColumn(), 3);
    EXPECT_EQ(asked.cursorScreenRow(), 7);
}

TEST_F(MemberSearch, ShowsTheFirstMemberWithThatDniAddressBeforeDni) {
    store({member("Luis", 111, "Luna 2", 6, 8), member("Ana Lopez", 222, "Sol 1", 915551234, 7),
           member("Otra", 222, "Mar 3", 9, 9)});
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
        const int end = 1 + static_cast<int>(text.size());
        EXPECT_EQ(rowText(screen(), row, 2, end), text) << "row " << row;
        EXPECT_EQ(screen().cell(end + 1, row).character, 0) << "row " << row;
    }
    EXPECT_EQ(rowText(screen(), 11, 2, 60), std::string(59, ' '));
    EXPECT_EQ(rowText(screen(), 12, 2, 60), std::string(59, ' '));
    EXPECT_EQ(screen().cell(2, 6).attribute, attributeOf(10, 0));
    // The scan stopped at the first match: the later one with the same D.N.I. was not read.
    EXPECT_EQ(currentMember.name.view(), "Ana Lopez");
    EXPECT_TRUE(terminal.scriptDone());
    EXPECT_TRUE(test::wholeScreenWindow(consoleScreen()));
}

TEST_F(MemberSearch, NotFoundSaysSoWithTheNumberAsTyped) {
    struct Case {
        std::vector<MemberRecord> members;
        std::string typed;
        std::string shown;
    };
    const Case cases[] = {
        {{}, "123", " El Socio de DNI numero 123 no se ha encontrado"},
        {{member("Ana", 124, "Sol", 1, 1)},
         "123",
         " El Socio de DNI numero 123 no se ha encontrado"},
        {{member("Ana", 5, "Sol", 1, 1)}, "-5", " El Socio de DNI numero -5 no se ha encontrado"},
        {{member("Ana", 31, "Sol", 1, 1)}, "$1E", " El Socio de DNI numero 30 no se ha encontrado"},
    };
    for (const Case& c : cases) {
        store(c.members);
        test::ScriptedTerminal fresh;
        test::startFresh(fresh);
        fresh.line(c.typed).byte('x');
        EXPECT_EQ(test::runCommand(findMemberByDni).ending, Ending::returned) << c.typed;
        const Screen& shown = fresh.presented();
        EXPECT_EQ(rowText(shown, 5, 2, 1 + static_cast<int>(c.shown.size())), c.shown) << c.typed;
        // The window was cleared: the blank line written before the scan is gone too.
        EXPECT_EQ(rowText(shown, 6, 2, 60), std::string(59, ' ')) << c.typed;
        EXPECT_TRUE(fresh.scriptDone()) << c.typed;
    }
}

TEST_F(MemberSearch, AllThirtyTwoBitsOfTheDniAreCompared) {
    store({member("Bajo", 4464, "Sol", 1, 1), member("Alto", 70000, "Luna", 2, 2)});
    search("70000");
    EXPECT_EQ(rowText(screen(), 6, 2, 19), " Nombre     : Alto");
}

TEST_F(MemberSearch, AnExtendedKeyLeavesItsScanCodeForTheMenuBar) {
    store({member("Ana", 7, "Sol", 1, 1)});
    test::ScriptedTerminal program;
    // " Buscar socio" is where "Socio" opens; Alt+N at the card then opens "Nuevo".
    program.alt('s').key(test::Key::Enter).line("7").alt('n');
    EXPECT_EQ(test::runWholeProgram(program).ending, Ending::scriptEnded);
    EXPECT_NE(test::firstSnapshotShowing(program, 6, " Nombre     : Ana"), nullptr);
    EXPECT_EQ(menu.currentMenu, 0);
    EXPECT_EQ(rowText(program.presented(), 5, 3, 29), " Nueva pelicula de alquiler");
}

}  // namespace
}  // namespace merlanto
