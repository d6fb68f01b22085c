// The fixture of the command tests: a temporary shop folder as the current folder and a
// scripted terminal with a fresh counter on it (console, mouse, menu state, record buffers). A
// test writes its files and its script, sets any buffer it needs, then runs one command.
#pragma once

#include <gtest/gtest.h>

#include "console/screen.h"
#include "support/program_run.h"
#include "support/scripted_terminal.h"
#include "support/test_folder.h"

namespace merlanto::test {

class CommandTest : public ::testing::Test {
  protected:
    RunOutcome run(void (*command)(CounterSession&)) { return runCommand(counter, command); }
    // What the program presented last, at its last wait for input or after it.
    const Screen& screen() const { return terminal.presented(); }

    TestFolder folder;
    ScriptedTerminal terminal;
    FreshCounter freshCounter{terminal};
    CounterSession& counter = freshCounter.counter;
    Console& console = freshCounter.console;
    Mouse& mouse = freshCounter.mouse;
};

}  // namespace merlanto::test
