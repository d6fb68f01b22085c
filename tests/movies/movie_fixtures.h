// Small hand-built movie and member files for the movie command tests, and the screen look-ups
// the tests assert on.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "console/screen.h"
#include "store/records.h"
#include "support/program_run.h"
#include "support/scripted_terminal.h"
#include "support/test_folder.h"

namespace merlanto::test {

// A movie with a distinct value in every field. The bytes past each text's length carry a
// remnant byte, as records written by older versions do, so a rewrite that does not carry
// them over shows.
MovieRecord movie(std::int32_t code, std::string_view title, std::string_view status);
MemberRecord member(std::int32_t code, std::string_view name);

// Sets a text field and fills the bytes past its length with the remnant byte.
void setWithRemnant(ShortString<200>& field, std::string_view text);

void writeMovies(const std::vector<MovieRecord>& movies);
void writeMembers(const std::vector<MemberRecord>& members);
std::vector<std::uint8_t> moviesFileBytes();
// The bytes a movies file of these records holds.
std::vector<std::uint8_t> bytesOf(const std::vector<MovieRecord>& movies);

// Byte offsets in which two files differ, as [first, last) ranges.
std::vector<std::pair<std::size_t, std::size_t>> differingRanges(
    const std::vector<std::uint8_t>& before, const std::vector<std::uint8_t>& after);

// All 25 rows as UTF-8, joined by line breaks.
std::string screenText(const Screen& screen);
// The first screen shown at a wait for input that holds the text; fails the test when none.
const Screen& firstScreenWith(const ScriptedTerminal& terminal, std::string_view text);
bool anyScreenWith(const ScriptedTerminal& terminal, std::string_view text);
// How many screen columns a UTF-8 text takes, one a character.
int columnsOf(std::string_view utf8);

// Screen rows from a column to another, one string per row, without their trailing blanks.
std::vector<std::string> rows(const Screen& screen, int firstRow, int lastRow, int from, int to);

// A temporary shop folder and a scripted terminal; run() starts a command on fresh state.
class MovieCommandTest : public ::testing::Test {
  protected:
    RunOutcome run(void (*command)()) {
        startFresh(terminal);
        return runCommand(command);
    }
    const Screen& screen() const { return terminal.presented(); }

    TestFolder folder;
    ScriptedTerminal terminal;
};

}  // namespace merlanto::test
