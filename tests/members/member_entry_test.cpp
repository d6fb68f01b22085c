// " Nuevo socio" through the scripted terminal: the five prompts on their rows, the answers
// stored in the record's fields and the exact bytes appended to "socios.mto".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/cp437.h"
#include "console/console.h"
#include "members/member_commands.h"
#include "screens/drawing.h"
#include "store/records.h"
#include "support/command_test.h"
#include "support/record_builders.h"
#include "support/screen_text.h"

namespace merlanto {
namespace {

using test::Ending;
using test::memberBytes;
using test::rowText;

// The fixture starts with an empty "socios.mto" and the work panel drawn, and enter() queues a
// whole list of answers before running the command. Tests then compare three results: how the run
// ended, what the screen holds, and the file's bytes against memberBytes(). Tests that need other
// file contents overwrite or remove the file before the command runs. Tests that run several
// cases, or the whole program, build their own terminal and leave the fixture's one unused.
class MemberEntry : public test::CommandTest {
  protected:
    void SetUp() override {
        // The file has to exist before the command runs: without it the run ends in a runtime
        // error, as AMissingMembersFileIsTheIoErrorStop shows.
        test::writeFileBytes("socios.mto", {});
        // The main loop's work panel, as " Nuevo socio" gets it.
        drawPanel(console, 1, 3, 80, 23, "");
    }
    test::RunOutcome enter(const std::vector<std::string>& answers) {
        // The whole script is queued before the run, so the answers must be in prompt order: name,
        // D.N.I., address, phone, code.
        for (const std::string& answer : answers)
            terminal.line(answer);
        return run(enterNewMember);
    }
};

TEST_F(MemberEntry, AsksTheFiveQuestionsOnTheirRowsAndAppendsTheRecord) {
    const auto outcome = enter({"Ana Lopez", "12345678", "Calle Mayor 1", "915551234", "7"});
    ASSERT_EQ(outcome.ending, Ending::returned);
    // Window (2,5)-(50,17): prompts on rows 5, 7, 9, 11 and 13, each answer under its prompt.
    const std::pair<int, std::string> rows[] = {
        {5, " Escriba el nombre completo del nuevo socio"},
        {6, "Ana Lopez"},
        {7, " Escriba su D.N.I."},
        {8, "12345678"},
        {9, " Escriba su direccion "},
        {10, "Calle Mayor 1"},
        {11, " Escriba su numero de telefono"},
        {12, "915551234"},
        {13, " Escriba el codigo de socio "},
        {14, "7"},
    };
    for (const auto& [row, text] : rows) {
        // Text starts in column 2, so its last column is 1 + length: "915551234" has 9 characters
        // and fills columns 2 to 10. Column 11 must then still hold character 0, which proves
        // nothing was written past the text, not even a blank.
        const int end = 1 + static_cast<int>(text.size());
        EXPECT_EQ(rowText(screen(), row, 2, end), text) << "row " << row;
        EXPECT_EQ(screen().cell(end + 1, row).character, 0) << "row " << row;
    }
    EXPECT_EQ(screen().cell(2, 5).attribute, attributeOf(10, 0));
    // The file was empty before the run, so comparing all of it also proves that exactly one
    // record was written.
    EXPECT_EQ(test::readFileBytes("socios.mto"), memberBytes({.name = "Ana Lopez",
                                                              .dni = 12345678,
                                                              .address = "Calle Mayor 1",
                                                              .phone = 915551234,
                                                              .code = 7}));
    EXPECT_TRUE(test::wholeScreenWindow(console.screen()));
}

TEST_F(MemberEntry, AMemberWithTheSameDniAndCodeIsAppendedAfterTheOthersUntouched) {
    // The first stored member shares both D.N.I. 111 and code 7 with the one about to be entered.
    // Expecting the old bytes followed by the new record shows that neither number is treated as
    // unique and that no stored record is replaced.
    const auto before = test::joined(
        {memberBytes({.name = "Ana", .dni = 111, .address = "Sol 1", .phone = 5, .code = 7}),
         memberBytes({.name = "Luis", .dni = 222, .address = "Luna 2", .phone = 6, .code = 8})});
    test::writeFileBytes("socios.mto", before);
    enter({"Otra Ana", "111", "Sol 3", "9", "7"});
    EXPECT_EQ(
        test::readFileBytes("socios.mto"),
        test::joined(
            {before,
             memberBytes(
                 {.name = "Otra Ana", .dni = 111, .address = "Sol 3", .phone = 9, .code = 7})}));
}

TEST_F(MemberEntry, AnswersAreStoredAsTheFieldsHoldThem) {
    struct Case {
        std::string name;
        std::string dni;
        std::string address;
        std::string phone;
        std::string code;
        std::vector<std::uint8_t> stored;
    };
    // Twenty characters more than the 100 the text fields keep, so the stored name and address
    // must be cut.
    const std::string longName(120, 'N');
    // Between them the cases cover empty texts, overlong texts, accented letters expected in code
    // page 437, and the ways a number may be typed. "$1F" is read as hexadecimal 31, "+42" as 42,
    // and "12 34" stops at the blank and gives 12, while the blanks around "Plaza" are kept. The
    // lowest 32-bit value is written as -2147483647 - 1 because 2147483648 does not fit an int
    // literal.
    const Case cases[] = {
        {"", "1", "", "2", "3",
         memberBytes({.name = "", .dni = 1, .address = "", .phone = 2, .code = 3})},
        {longName, "1", longName, "2", "3",
         memberBytes({.name = std::string(100, 'N'),
                      .dni = 1,
                      .address = std::string(100, 'N'),
                      .phone = 2,
                      .code = 3})},
        {"Muñoz", "-2147483648", "Cañada", "0", "-1",
         memberBytes({.name = "Muñoz"_cp,
                      .dni = -2147483647 - 1,
                      .address = "Cañada"_cp,
                      .phone = 0,
                      .code = -1})},
        {"Hex", "$1F", "  Plaza  ", "+42", "12 34",
         memberBytes({.name = "Hex", .dni = 31, .address = "  Plaza  ", .phone = 42, .code = 12})},
    };
    for (const Case& c : cases) {
        // The command appends, so without emptying the file each case would find the earlier
        // cases' records in front of its own.
        test::writeFileBytes("socios.mto", {});
        test::ScriptedTerminal fresh;
        test::FreshCounter session(fresh);
        for (const std::string& answer : {c.name, c.dni, c.address, c.phone, c.code})
            fresh.line(answer);
        EXPECT_EQ(test::runCommand(session.counter, enterNewMember).ending, Ending::returned)
            << c.name;
        EXPECT_EQ(test::readFileBytes("socios.mto"), c.stored) << c.name;
    }
}

TEST_F(MemberEntry, ANumberPromptRefusesWhatIsNoNumberAndAsksAgainOneRowLower) {
    // Both refused answers go to the D.N.I. prompt: "12abc" has letters after its digits and
    // 2147483648 is one more than a 32-bit signed number holds. The prompt stays on row 7, the
    // three tries fill rows 8, 9 and 10, and the address question lands on row 11 instead of 9.
    const auto outcome = enter({"Ana", "12abc", "2147483648", "555", "Sol 1", "6", "7"});
    ASSERT_EQ(outcome.ending, Ending::returned);
    EXPECT_EQ(terminal.bells(), 2);
    EXPECT_EQ(rowText(screen(), 8, 2, 6), "12abc");
    EXPECT_EQ(rowText(screen(), 9, 2, 11), "2147483648");
    EXPECT_EQ(rowText(screen(), 10, 2, 4), "555");
    // The later questions have moved down by the two refused answers.
    EXPECT_EQ(rowText(screen(), 11, 2, 23), " Escriba su direccion ");
    EXPECT_EQ(test::readFileBytes("socios.mto"),
              memberBytes({.name = "Ana", .dni = 555, .address = "Sol 1", .phone = 6, .code = 7}));
}

TEST_F(MemberEntry, BreakBeforeTheLastAnswerAppendsNothing) {
    test::writeFileBytes(
        "socios.mto",
        memberBytes({.name = "Ana", .dni = 1, .address = "Sol", .phone = 2, .code = 3}));
    // The "6" is typed without Enter, so the fifth answer is still open when Break arrives. Four
    // finished answers must not be enough to write a record.
    terminal.line("Luis").line("4").line("Luna").line("5").type("6").breakKey();
    EXPECT_EQ(test::runCommand(counter, enterNewMember).ending, Ending::breakKey);
    EXPECT_EQ(test::readFileBytes("socios.mto"),
              memberBytes({.name = "Ana", .dni = 1, .address = "Sol", .phone = 2, .code = 3}));
}

TEST_F(MemberEntry, AMissingMembersFileIsTheIoErrorStop) {
    // Takes away the file SetUp() made. The last check makes sure the command does not create a
    // new one in its place.
    std::filesystem::remove("socios.mto");
    const auto outcome = enter({"Ana", "1", "Sol", "2", "3"});
    EXPECT_EQ(outcome.ending, Ending::runtimeError);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_FALSE(std::filesystem::exists("socios.mto"));
}

TEST_F(MemberEntry, ChosenFromTheSocioMenuInItsPanel) {
    test::ScriptedTerminal program;
    program.choose("Socio", " Nuevo socio");
    for (const char* answer : {"Ana", "1", "Sol", "2", "3"})
        program.line(answer);
    // After the command the program goes on waiting for input, so a run that uses up the script
    // ends as scriptEnded rather than returned.
    EXPECT_EQ(test::runWholeProgram(program).ending, Ending::scriptEnded);
    EXPECT_EQ(test::readFileBytes("socios.mto"),
              memberBytes({.name = "Ana", .dni = 1, .address = "Sol", .phone = 2, .code = 3}));
    // The first question was asked inside the full work panel.
    const Screen* asked =
        test::findScreenWith(program, " Escriba el nombre completo del nuevo socio", 5);
    ASSERT_NE(asked, nullptr);
    // Opposite corners of the panel from (1,3) to (80,23); a smaller panel would not have its
    // corner at column 80, row 23.
    EXPECT_EQ(asked->cell(1, 3).character, 249);
    EXPECT_EQ(asked->cell(80, 23).character, 188);
}

}  // namespace
}  // namespace merlanto
