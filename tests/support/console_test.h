// The fixture of the console and screen tests: a scripted terminal with a fresh console bound
// to it, and the console's screen as it stands.
#pragma once

#include <gtest/gtest.h>

#include "console/console.h"
#include "console/screen.h"
#include "support/scripted_terminal.h"

namespace merlanto::test {

class ConsoleTest : public ::testing::Test {
  protected:
    ConsoleTest() { startConsole(terminal); }

    // Everything written so far, also after the last wait.
    static const Screen& screen() { return consoleScreen(); }

    ScriptedTerminal terminal;
};

}  // namespace merlanto::test
