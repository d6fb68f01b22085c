// The calculator through the scripted terminal: its arithmetic and wrap-around, the notices of
// a division that has no result, the result kept from one calculation to the next, the layout
// and colours of its window, and when it ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/screen.h"
#include "screens/drawing.h"
#include "shell/menu_state.h"
#include "support/command_test.h"
#include "support/screen_text.h"
#include "tools/calculator.h"

namespace merlanto {
namespace {

using test::Ending;
using test::Key;
using test::rowText;
using test::ScriptedTerminal;

constexpr std::uint8_t kOnBlack = attributeOf(10, 0);
constexpr std::uint8_t kOnGreen = attributeOf(10, 2);
const std::string kInstruction =
    " Introduzca un cero en cada apartado(operando1,operacion,oper.2) para salir";

// Window row (1..13) of the calculator, as text of its 75 columns without trailing blanks.
std::string windowRow(const Screen& screen, int row) {
    return test::rows(screen, 4 + row, 4 + row, 2, 76).front();
}

// As the main loop calls it: after the work panel with an empty title.
void calculatorInItsPanel(CounterSession& counter) {
    drawPanel(counter.console, 1, 3, 80, 23, "");
    runCalculator(counter);
}

// The screens shown while a result waited for its key, one per calculation.
std::vector<Screen> resultScreens(const ScriptedTerminal& terminal) {
    std::vector<Screen> found;
    for (const Screen& screen : terminal.snapshots()) {
        for (int row = 1; row <= 13; ++row) {
            if (windowRow(screen, row) == " PULSE UNA TECLA PARA CONTINUAR") {
                found.push_back(screen);
                break;
            }
        }
    }
    return found;
}

// The "Resultado: " line of each calculation, in order.
std::vector<std::string> results(const ScriptedTerminal& terminal) {
    std::vector<std::string> lines;
    for (const Screen& screen : resultScreens(terminal)) {
        for (int row = 1; row <= 13; ++row) {
            const std::string text = windowRow(screen, row);
            if (text.rfind("Resultado:", 0) == 0) lines.push_back(text);
        }
    }
    return lines;
}

class Calculator : public test::CommandTest {
  protected:
    test::RunOutcome run() { return CommandTest::run(calculatorInItsPanel); }

    ScriptedTerminal& calculation(const std::string& first, const std::string& operation,
                                  const std::string& second) {
        return terminal.line(first).line(operation).line(second).byte(' ');
    }
};

TEST_F(Calculator, OneCalculationGivesItsResult) {
    struct Case {
        const char* first;
        const char* operation;
        const char* second;
        const char* shown;
    };
    const Case cases[] = {
        {"12", "+", "30", "Resultado: 42"},
        {"12", "-", "30", "Resultado: -18"},
        {"6", "x", "-7", "Resultado: -42"},
        {"7", ":", "2", "Resultado: 3"},
        {"-7", ":", "2", "Resultado: -3"},
        {"7", ":", "-2", "Resultado: -3"},
        {"2147483647", "+", "1", "Resultado: -2147483648"},
        {"-2147483648", "-", "1", "Resultado: 2147483647"},
        {"65536", "x", "65536", "Resultado: 0"},
        {"46341", "x", "46341", "Resultado: -2147479015"},
        {"-2147483648", "x", "-1", "Resultado: -2147483648"},
        {"-2147483648", ":", "2", "Resultado: -1073741824"},
        // No previous result yet: an unknown operation shows 0.
        {"5", "X", "3", "Resultado: 0"},
        {"5", "*", "3", "Resultado: 0"},
        // Only the first character of the answer counts.
        {"5", "+x", "3", "Resultado: 8"},
        // A division without a 32-bit quotient shows a notice instead of a number.
        {"7", ":", "0", "Resultado:  Division por cero"},
        {"-2147483648", ":", "-1", "Resultado:  Desbordamiento"},
    };
    for (const Case& c : cases) {
        ScriptedTerminal fresh;
        test::FreshCounter session(fresh);
        fresh.line(c.first).line(c.operation).line(c.second).byte(' ');
        EXPECT_EQ(test::runCommand(session.counter, calculatorInItsPanel).ending,
                  Ending::scriptEnded);
        EXPECT_EQ(results(fresh), std::vector<std::string>{c.shown})
            << c.first << " " << c.operation << " " << c.second;
    }
}

TEST_F(Calculator, TheResultCarriesOverWhenThereIsNoNewOne) {
    calculation("4", "x", "3");  // 12
    calculation("5", "X", "3");  // capital X is no operation
    calculation("7", ":", "0");  // no quotient: the notice, the result stays
    calculation("9", "?", "1");
    calculation("-2147483648", ":", "-1");
    terminal.line("5").key(Key::Enter).line("discarded").line("3").byte(' ');  // Enter alone
    calculation("8", ":", "2");
    calculation("0", "0", "0");
    EXPECT_EQ(run().ending, Ending::returned);
    EXPECT_EQ(results(terminal), (std::vector<std::string>{
                                     "Resultado: 12",
                                     "Resultado: 12",
                                     "Resultado:  Division por cero",
                                     "Resultado: 12",
                                     "Resultado:  Desbordamiento",
                                     "Resultado: 12",
                                     "Resultado: 4",
                                     "Resultado: 4",
                                 }));
}

TEST_F(Calculator, EndsAfterACalculationWithBothOperandsZero) {
    struct Case {
        const char* first;
        const char* operation;
        const char* second;
        bool ends;
    };
    const Case cases[] = {
        {"0", "0", "0", true},  {"0", "+", "0", true},   {"0", "x", "0", true},
        {"0", ":", "0", true},  {"-0", "?", "$0", true}, {"0", "+", "5", false},
        {"5", "+", "0", false}, {"0", "0", "1", false},  {"1", "-", "1", false},
    };
    for (const Case& c : cases) {
        ScriptedTerminal fresh;
        test::FreshCounter session(fresh);
        fresh.line(c.first).line(c.operation).line(c.second).byte(' ');
        const auto outcome = test::runCommand(session.counter, calculatorInItsPanel);
        const std::string label = std::string(c.first) + " " + c.operation + " " + c.second;
        if (c.ends) {
            EXPECT_EQ(outcome.ending, Ending::returned) << label;
            EXPECT_TRUE(fresh.scriptDone()) << label;
            const Window& window = session.console.screen().window();
            EXPECT_EQ((std::vector<int>{window.left, window.top, window.right, window.bottom}),
                      (std::vector<int>{1, 1, 80, 25}))
                << label;
            // The calculator's window is left cleared inside the panel's frame.
            for (int row = 1; row <= 13; ++row)
                EXPECT_EQ(windowRow(session.console.screen(), row), "") << label;
            EXPECT_EQ(session.console.screen().cell(1, 10).character, 186) << label;
        } else {
            // Still running: the next calculation waits for its first operand.
            EXPECT_EQ(outcome.ending, Ending::scriptEnded) << label;
            EXPECT_EQ(windowRow(fresh.presented(), 1), kInstruction) << label;
            EXPECT_EQ(windowRow(fresh.presented(), 4), "Operando 1:") << label;
        }
    }
}

TEST_F(Calculator, EnterAloneAtTheOperationPromptDiscardsTheNextLine) {
    // The line after the empty one is thrown away, so the second operand is the 0 after it.
    terminal.line("0").key(Key::Enter).line("5").line("0").byte(' ');
    EXPECT_EQ(run().ending, Ending::returned);
    const std::vector<Screen> shown = resultScreens(terminal);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(windowRow(shown[0], 8), "Operacion(+,-,x,:)");
    EXPECT_EQ(windowRow(shown[0], 9), "5");
    EXPECT_EQ(windowRow(shown[0], 10), "Operando 2: 0");
    EXPECT_EQ(windowRow(shown[0], 11), "Resultado: 0");
}

TEST_F(Calculator, FirstAndLaterCalculationsAreLaidOutInTheirRows) {
    calculation("12", "+", "30");
    calculation("1", "x", "2");
    EXPECT_EQ(run().ending, Ending::scriptEnded);
    const std::vector<Screen> shown = resultScreens(terminal);
    ASSERT_EQ(shown.size(), 2u);

    const std::vector<std::string> first = {
        "  OPERACIONES --> + Suma - Resta : Division   x Multiplicacion",
        kInstruction,
        "",
        kInstruction,
        "",
        "",
        "Operando 1: 12",
        "Operacion(+,-,x,:) +",
        "Operando 2: 30",
        "Resultado: 42",
        " PULSE UNA TECLA PARA CONTINUAR",
        "",
        "",
    };
    const std::vector<std::string> later = {
        kInstruction,
        "",
        "",
        "Operando 1: 1",
        "Operacion(+,-,x,:) x",
        "Operando 2: 2",
        "Resultado: 2",
        " PULSE UNA TECLA PARA CONTINUAR",
        "",
        "",
        "",
        "",
        "",
    };
    for (int row = 1; row <= 13; ++row) {
        EXPECT_EQ(windowRow(shown[0], row), first[row - 1]) << "first, row " << row;
        EXPECT_EQ(windowRow(shown[1], row), later[row - 1]) << "later, row " << row;
    }
    // The operations line keeps its trailing blank, written on black.
    EXPECT_EQ(shown[0].cell(64, 5), (Cell{' ', kOnBlack}));
}

TEST_F(Calculator, AnswersAreTypedOnGreenAndEverythingElseStandsOnBlack) {
    calculation("12", "+", "30");
    run();
    // A copy: the screens are a temporary list.
    const Screen shown = resultScreens(terminal).at(0);
    // Screen row 11 is "Operando 1: 12": the prompt to column 13, the answer from 14.
    EXPECT_EQ(shown.cell(2, 11).attribute, kOnBlack);
    EXPECT_EQ(shown.cell(13, 11).attribute, kOnBlack);
    EXPECT_EQ(shown.cell(14, 11), (Cell{'1', kOnGreen}));
    EXPECT_EQ(shown.cell(15, 11), (Cell{'2', kOnGreen}));
    EXPECT_EQ(shown.cell(21, 12), (Cell{'+', kOnGreen}));
    EXPECT_EQ(shown.cell(14, 13), (Cell{'3', kOnGreen}));
    EXPECT_EQ(shown.cell(2, 14).attribute, kOnBlack);
    EXPECT_EQ(shown.cell(13, 14), (Cell{'4', kOnBlack}));
    EXPECT_EQ(shown.cell(2, 15).attribute, kOnBlack);
}

// An arrow at the key wait is one key: its scan code (80, a capital P for Down) is not typed
// into the next operand's line, and every later answer stays at its own prompt.
TEST_F(Calculator, AnArrowAtTheKeyWaitIsNotTypedIntoTheNextOperand) {
    terminal.line("5").line("+").line("3").key(Key::Down);
    terminal.type("0");
    run();
    EXPECT_EQ(windowRow(terminal.presented(), 4), "Operando 1: 0");

    ScriptedTerminal whole;
    test::FreshCounter session(whole);
    whole.line("5").line("+").line("3").key(Key::Down);
    whole.line("0").line("+").line("0").byte(' ');
    EXPECT_EQ(test::runCommand(session.counter, calculatorInItsPanel).ending, Ending::returned);
    EXPECT_TRUE(whole.scriptDone());
    EXPECT_EQ(whole.bells(), 0);
    EXPECT_EQ(results(whole), (std::vector<std::string>{"Resultado: 8", "Resultado: 0"}));
}

TEST(CalculatorFromTheMenu, RunsInItsPanelAndReturnsToTheMenuBar) {
    test::TestFolder folder;
    ScriptedTerminal terminal;
    terminal.choose("Nuevo", " Calculadora");
    terminal.line("6").line("x").line("7").byte(' ');
    terminal.line("0").line("+").line("0").byte(' ');
    test::FreshCounter shop(terminal);
    EXPECT_EQ(test::runWholeProgram(shop).ending, Ending::scriptEnded);
    bool sawResult = false;
    for (const Screen& screen : terminal.snapshots()) {
        if (windowRow(screen, 10) == "Resultado: 42") sawResult = true;
    }
    EXPECT_TRUE(sawResult);
    // Back on the menu bar: the pull-down closed, the backdrop repainted.
    EXPECT_EQ(shop.menu.currentMenu, 0);
    EXPECT_EQ(shop.menu.currentItem, 2);
    EXPECT_EQ(rowText(terminal.presented(), 10, 1, 10), "░░░░░░░░░░");
    EXPECT_EQ(rowText(terminal.presented(), 14, 24, 41), "* MERLANTO  v1.0 *");
}

}  // namespace
}  // namespace merlanto
