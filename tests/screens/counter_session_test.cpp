// The counter as a command finds it: every buffer zero-filled at start, and nothing one
// counter's commands leave reaches another counter.
#include "screens/counter_session.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "console/console.h"
#include "console/mouse.h"
#include "support/scripted_terminal.h"

namespace merlanto {
namespace {

template <class Record>
bool allZero(const Record& record) {
    const typename Record::Bytes bytes = record.encode();
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t byte) { return byte == 0; });
}

bool asAtStart(const CounterSession& counter) {
    return allZero(counter.currentMovie) && allZero(counter.currentGame) &&
           allZero(counter.currentMember) && counter.ratingText.empty() &&
           counter.lookupCode == 0 && counter.chosenRenterCode == 0;
}

TEST(CounterSession, StartsZeroFilled) {
    test::ScriptedTerminal terminal;
    Console console(terminal);
    Mouse mouse(terminal);
    const CounterSession counter(console, mouse);
    EXPECT_TRUE(asAtStart(counter));
    EXPECT_EQ(&counter.console, &console);
    EXPECT_EQ(&counter.mouse, &mouse);
}

// Two counters in one process, as the tests and a server's threads have them: what one holds
// is its own.
TEST(CounterSession, WhatOneCounterHoldsIsNotSeenByAnother) {
    test::ScriptedTerminal terminal;
    Console console(terminal);
    Mouse mouse(terminal);
    CounterSession used(console, mouse);
    used.currentMovie.code = 4;
    used.currentMovie.title.raw()[150] = 'x';  // a remnant past the length
    used.currentGame.status.assign(GAME_RENTED);
    used.currentMember.dni = 1;
    used.ratingText.assign(" Todos los publicos");
    used.lookupCode = 7;
    used.chosenRenterCode = 9;

    const CounterSession fresh(console, mouse);
    EXPECT_TRUE(asAtStart(fresh));
    EXPECT_FALSE(asAtStart(used));
}

}  // namespace
}  // namespace merlanto
