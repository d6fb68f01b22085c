// Ctrl-Break and termination requests are acted on at the next key read or screen write.
#include <gtest/gtest.h>

#include <csignal>
#include <exception>

#include "base/program_end.h"
#include "console/console.h"
#include "support/scripted_terminal.h"

namespace merlanto {
namespace {

using test::ScriptedTerminal;

// The break is queued ahead of 'a', so a wait that overlooked it would return the key and fail the
// test.
TEST(Interrupts, BreakEndsAKeyWait) {
    ScriptedTerminal terminal;
    Console console(terminal);
    terminal.breakKey().byte('a');
    EXPECT_THROW(console.waitKey(), Break);
}

TEST(Interrupts, BreakIsSeenAtTheNextWrite) {
    ScriptedTerminal terminal;
    Console console(terminal);
    console.writeChar('a');
    terminal.signalBreakNow();  // as the signal handler would, between two writes
    EXPECT_THROW(console.writeChar('x'), Break);
    // The first write left the cursor at column 2, so a blank cell there shows the break is acted
    // on before 'x' is drawn.
    EXPECT_EQ(console.screen().cell(2, 1).character, ' ');
}

TEST(Interrupts, BreakEndsTheLineEditor) {
    ScriptedTerminal terminal;
    Console console(terminal);
    terminal.type("12").breakKey();
    EXPECT_THROW(console.readNumber(), Break);
}

TEST(Interrupts, TerminationRequestEndsTheWait) {
    ScriptedTerminal terminal;
    Console console(terminal);
    // The 'a' lets a wait that ignores the request return and reach FAIL; the catch is written out
    // to compare the signal number the exception carries.
    terminal.terminate(SIGTERM).byte('a');
    try {
        console.waitKey();
        FAIL() << "the wait went on";
    } catch (const Terminated& terminated) {
        EXPECT_EQ(terminated.signal, SIGTERM);
    }
}

TEST(Interrupts, RuntimeErrorMessageNamesNumberAndPlace) {
    // Numbers are padded to three digits: 2 becomes 002, while 101 stays as it is.
    EXPECT_EQ(runtimeErrorMessage(RuntimeError{2, "open nuevas.mto"}),
              "Runtime error 002 at open nuevas.mto.\n");
    EXPECT_EQ(runtimeErrorMessage(RuntimeError{101, "write socios.mto"}),
              "Runtime error 101 at write socios.mto.\n");
}

// A handler of any standard exception (a server thread's, a test framework's) tells the stop.
TEST(Interrupts, RuntimeErrorIsAStandardExceptionThatTellsItsLine) {
    try {
        throw RuntimeError{5, "open socios.mto"};
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "Runtime error 005 at open socios.mto.");
        const auto* stop = dynamic_cast<const RuntimeError*>(&error);
        ASSERT_NE(stop, nullptr);
        EXPECT_EQ(stop->number, 5);
        EXPECT_EQ(stop->place, "open socios.mto");
    }
}

}  // namespace
}  // namespace merlanto
