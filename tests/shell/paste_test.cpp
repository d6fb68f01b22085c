// A paste through the whole program: where a key is read (the menu bar, a pull-down, a yes/no
// key, a key wait, a listing's page, a help screen) it changes nothing but one bell, so a block
// of pasted lines never runs commands; at a line question it types its first line and nothing
// else.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "store/records.h"
#include "support/pasted_lines.h"
#include "support/program_run.h"
#include "support/record_builders.h"
#include "support/record_files.h"
#include "support/screen_text.h"
#include "support/scripted_terminal.h"
#include "support/test_folder.h"

namespace merlanto {
namespace {

using test::Ending;
using test::Key;
using test::ScriptedTerminal;

// The shop as each run starts it.
void writeStartingShop() {
    // The two runs of one test share a folder, so the log of the first has to go before the second
    // starts; otherwise its lines would count in the second run's history. Removing a log that
    // isn't there yet is no error.
    std::filesystem::remove("merlanto.log");
    test::writeRecords<MovieRecord>(
        "nuevas.mto", {test::movie({.rating = 1, .code = 1, .year = 1991, .title = "Pelicula"})});
    test::writeRecords<GameRecord>("juegos.mto", {test::game({.name = "Juego", .code = 1})});
    test::writeRecords<MemberRecord>("socios.mto",
                                     {test::member({.name = "Socio", .dni = 1001, .code = 1})});
}

// What a run leaves behind, kept as values because the terminal it came from is gone once
// runScript returns.
struct ShopRun {
    Screen last;
    int bells = 0;
    // Whole contents in the order nuevas.mto, juegos.mto, socios.mto, so the same index means the
    // same file in two runs.
    std::vector<std::vector<std::uint8_t>> files;
    std::vector<std::string> history;
};

// The script queues all its input before the program starts, and the run is over when that input
// is used up. The record files are read back only after that.
ShopRun runScript(const std::function<void(ScriptedTerminal&)>& script) {
    writeStartingShop();
    ScriptedTerminal terminal;
    script(terminal);
    const auto outcome = test::runWholeProgram(terminal);
    // An EXPECT, since gtest's ASSERT macros can't be used in a function that returns a value; a
    // wrong ending is reported and the run is still handed back.
    EXPECT_EQ(outcome.ending, Ending::scriptEnded) << outcome.message;
    ShopRun run{terminal.presented(), terminal.bells(), {}, test::fileLines("merlanto.log")};
    for (const char* name : {"nuevas.mto", "juegos.mto", "socios.mto"})
        run.files.push_back(test::readFileBytes(name));
    return run;
}

// The split between the two functions marks the spot where the pasted run puts its block.
struct Place {
    const char* name;
    std::function<void(ScriptedTerminal&)> before;  // up to where the key is read
    std::function<void(ScriptedTerminal&)> after;   // the keys the shop keeper then presses
};

class PasteWhereAKeyIsRead : public ::testing::TestWithParam<Place> {
  protected:
    test::TestFolder folder;
};

// gtest finds this through the namespace of Place and prints the name in a failure instead of the
// raw bytes.
void PrintTo(const Place& place, std::ostream* out) {
    *out << place.name;
}

TEST_P(PasteWhereAKeyIsRead, ChangesNothingButOneBell) {
    const Place& place = GetParam();
    // The run without a paste supplies the expected values, so no place has to spell out its own
    // screen, bells or files.
    const ShopRun typed = runScript([&](ScriptedTerminal& t) {
        place.before(t);
        place.after(t);
    });
    const ShopRun pasted = runScript([&](ScriptedTerminal& t) {
        place.before(t);
        // The same keys follow the paste as in the typed run: had the block answered or left the
        // place, they would land somewhere else and the results would differ.
        t.paste(test::pastedLines());
        place.after(t);
    });
    EXPECT_EQ(test::screenText(pasted.last), test::screenText(typed.last));
    // Counted against the typed run, because the keys around the paste may ring too; the block
    // adds one bell however many lines it has.
    EXPECT_EQ(pasted.bells, typed.bells + 1);
    EXPECT_EQ(pasted.files, typed.files);
    EXPECT_EQ(pasted.history, typed.history);
}

// For the menu bar, which reads keys from the start.
void nothing(ScriptedTerminal&) {}

const Place kPlaces[] = {
    {"MenuBar", nothing, [](ScriptedTerminal& t) { t.alt('s'); }},
    {"PullDown", [](ScriptedTerminal& t) { t.alt('n'); },
     [](ScriptedTerminal& t) { t.key(Key::Down); }},
    {"YesNoKey", [](ScriptedTerminal& t) { t.choose("Cambios", " Alquilar pelicula").line("1"); },
     [](ScriptedTerminal& t) { t.byte('n').byte(' '); }},
    {"KeyWait", [](ScriptedTerminal& t) { t.choose("Socio", " Hora "); },
     [](ScriptedTerminal& t) { t.byte(' '); }},
    {"ListingPage", [](ScriptedTerminal& t) { t.choose("Socio", " Listar socios"); },
     [](ScriptedTerminal& t) { t.byte(' '); }},
    {"HelpScreen", [](ScriptedTerminal& t) { t.choose("Ayuda", " Sobre..."); },
     [](ScriptedTerminal& t) { t.byte(' '); }},
};
// The names become part of the test names, so each must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Places, PasteWhereAKeyIsRead, ::testing::ValuesIn(kPlaces),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

class PasteOfLines : public ::testing::Test {
  protected:
    test::TestFolder folder;
};

// Typed, these lines open Nuevo and enter a movie again and again; pasted, nothing opens.
TEST_F(PasteOfLines, OnTheMenuBarOpensNothingAndWritesNothing) {
    writeStartingShop();
    const std::vector<std::uint8_t> movies = test::readFileBytes("nuevas.mto");
    ScriptedTerminal terminal;
    terminal.paste(test::pastedLines());
    EXPECT_EQ(test::runWholeProgram(terminal).ending, Ending::scriptEnded);
    // Asked of the terminal's screens, not just the last, so a form that opened and closed again
    // would be caught.
    EXPECT_FALSE(test::anyScreenWith(terminal, " Nueva pelicula de alquiler"));
    EXPECT_EQ(test::rowText(terminal.presented(), 5), test::shadedRow());
    EXPECT_EQ(terminal.bells(), 1);
    EXPECT_EQ(test::readFileBytes("nuevas.mto"), movies);
    EXPECT_TRUE(test::fileLines("merlanto.log").empty());
}

TEST_F(PasteOfLines, AtTheNameQuestionTypeTheFirstLineOnly) {
    writeStartingShop();
    ScriptedTerminal terminal;
    terminal.choose("Nuevo", " Nueva pelicula de alquiler").paste(test::pastedLines());
    // The paste leaves the question open with its first line typed; this Enter is what answers it.
    terminal.key(Key::Enter);
    for (const char* answer : {"1999", "Comedia", "95 min", "Directora", "Reparto"})
        terminal.line(answer);
    // The last two answers are the code and the price checked below, 30 and 250. A second pasted
    // line taken as an answer would shift them all.
    terminal.line("4").line("1").line("30").line("250");
    EXPECT_EQ(test::runWholeProgram(terminal).ending, Ending::scriptEnded);
    const auto movies = test::readRecords<MovieRecord>("nuevas.mto");
    // Stops the test here if the movie wasn't added, since movies[1] would then be out of range;
    // index 0 is the starting movie.
    ASSERT_EQ(movies.size(), 2u);
    EXPECT_EQ(movies[1].title.view(), test::firstPastedLineAsTyped());
    EXPECT_EQ(movies[1].year, 1999);
    EXPECT_EQ(movies[1].code, 30);
    EXPECT_EQ(movies[1].price, 250);
    EXPECT_EQ(test::fileLines("merlanto.log").size(), 1u);
    // Unlike where a key is read, dropping the remaining lines here rings nothing.
    EXPECT_EQ(terminal.bells(), 0);
}

}  // namespace
}  // namespace merlanto
