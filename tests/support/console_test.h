// The fixture of the console and screen tests: a scripted terminal with a fresh console and
// mouse bound to it, and the console's screen as it stands.
#pragma once

#include <gtest/gtest.h>

#include "console/console.h"
#include "console/mouse.h"
#include "console/screen.h"
#include "support/scripted_terminal.h"

namespace merlanto::test {

class ConsoleTest : public ::testing::Test {
  protected:
    // Everything written so far, also after the last wait.
    const Screen& screen() const { return console.screen(); }

    ScriptedTerminal terminal;
    Console console{terminal};
    Mouse mouse{terminal};
};

}  // namespace merlanto::test
