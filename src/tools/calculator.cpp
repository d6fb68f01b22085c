// The calculator: two operands and an operation character per calculation, the result shown
// under them, a key awaited, and the window cleared for the next one.
#include "tools/calculator.h"

#include <cstdint>
#include <limits>
#include <string_view>

#include "console/colours.h"
#include "console/console.h"
#include "screens/panels.h"
#include "screens/questions.h"

namespace merlanto {

namespace {

constexpr std::string_view kOperations =
    "  OPERACIONES --> + Suma - Resta : Division   x Multiplicacion ";
// Exactly one row of the calculator's window: the cursor wraps before the line is ended.
constexpr std::string_view kInstruction =
    " Introduzca un cero en cada apartado(operando1,operacion,oper.2) para salir";
constexpr std::string_view kDivisionByZero = " Division por cero";
constexpr std::string_view kOverflow = " Desbordamiento";

// A calculation either gives a new result or a notice shown instead of it; after a notice the
// result keeps its value.
struct Calculation {
    std::int32_t result = 0;
    std::string_view notice;
};

// Sums, differences and products wrap around modulo 2^32 and report no overflow; taking them
// in unsigned arithmetic keeps that well defined.
Calculation calculate(std::int32_t first, std::uint8_t operation, std::int32_t second,
                      std::int32_t previous) {
    const auto a = static_cast<std::uint32_t>(first);
    const auto b = static_cast<std::uint32_t>(second);
    switch (operation) {
        case 'x':
            return {static_cast<std::int32_t>(a * b), {}};
        case '+':
            return {static_cast<std::int32_t>(a + b), {}};
        case '-':
            return {static_cast<std::int32_t>(a - b), {}};
        case ':':
            if (second == 0) return {previous, kDivisionByZero};
            if (first == std::numeric_limits<std::int32_t>::min() && second == -1)
                return {previous, kOverflow};
            return {first / second, {}};
        default:
            return {previous, {}};
    }
}

// The answers are typed on green; prompts and results stand on black.
std::int32_t askOperand(Console& console, std::string_view prompt) {
    console.writeText(prompt);
    console.setBackground(GREEN);
    const std::int32_t answer = readNumberAnswer(console);
    console.setBackground(BLACK);
    return answer;
}

std::uint8_t askOperation(Console& console) {
    console.writeText("Operacion(+,-,x,:) ");
    console.setBackground(GREEN);
    const std::uint8_t answer = console.readChar();
    console.skipLine();
    console.setBackground(BLACK);
    return answer;
}

}  // namespace

void runCalculator(CounterSession& counter) {
    Console& console = counter.console;
    const WholeScreenOnReturn wholeScreenOnReturn{console};
    console.setWindow(2, 5, 76, 17);
    console.writeText(kOperations);
    console.endLine();
    console.writeText(kInstruction);
    console.endLine();

    std::int32_t result = 0;  // what an unknown operation shows in the first calculation
    bool bothZero = false;
    while (!bothZero) {
        console.writeText(kInstruction);
        console.endLine();
        console.endLine();
        const std::int32_t first = askOperand(console, "Operando 1: ");
        const std::uint8_t operation = askOperation(console);
        const std::int32_t second = askOperand(console, "Operando 2: ");

        const Calculation calculation = calculate(first, operation, second, result);
        result = calculation.result;
        console.writeText("Resultado: ");
        if (calculation.notice.empty()) {
            console.writeNumber(result);
        } else {
            console.writeText(calculation.notice);
        }
        console.endLine();
        console.writeText(" PULSE UNA TECLA PARA CONTINUAR");
        console.endLine();
        console.waitKey();
        console.clearWindow();
        bothZero = first == 0 && second == 0;
    }
}

}  // namespace merlanto
