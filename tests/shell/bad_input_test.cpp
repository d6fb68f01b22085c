// Bad input never crashes the program or damages a file: every byte, long and pasted lines and
// storms of keys and presses at every kind of question, through the whole program.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "store/records.h"
#include "support/environment_setting.h"
#include "support/program_run.h"
#include "support/record_builders.h"
#include "support/record_files.h"
#include "support/scripted_terminal.h"
#include "support/test_folder.h"

namespace merlanto {
namespace {

using test::Ending;
using test::Key;
using test::ScriptedTerminal;

class BadInput : public ::testing::Test {
  protected:
    void SetUp() override {
        test::writeRecords<MovieRecord>(
            "nuevas.mto",
            {test::movie({.rating = 1, .code = 1, .year = 1991, .title = "Pelicula"}),
             test::movie({.rating = 1, .code = 2, .year = 1992, .title = "Pelicula"})});
        test::writeRecords<GameRecord>("juegos.mto", {test::game({.name = "Juego", .code = 1})});
        test::writeRecords<MemberRecord>("socios.mto",
                                         {test::member({.name = "Socio", .dni = 1001, .code = 1})});
    }

    // The files are whole records and none of the records that were there was lost.
    void expectFilesWhole() {
        for (auto [name, size] : {std::pair{"nuevas.mto", MovieRecord::size},
                                  {"juegos.mto", GameRecord::size},
                                  {"socios.mto", MemberRecord::size}}) {
            ASSERT_TRUE(std::filesystem::exists(name)) << name;
            EXPECT_EQ(std::filesystem::file_size(name) % size, 0u) << name;
        }
        EXPECT_GE(std::filesystem::file_size("nuevas.mto"), 2 * MovieRecord::size);
        EXPECT_GE(std::filesystem::file_size("juegos.mto"), GameRecord::size);
    }

    test::TestFolder folder;
    // A shell started by a storm must not read the test's own input.
    test::EnvironmentSetting comspec{"COMSPEC", "/bin/true"};
};

// Every byte 0 to 255 on one line (the editor keeps what it can), then a line longer than the
// editor holds, then a pasted block of lines.
void hostileAnswers(ScriptedTerminal& terminal) {
    for (int b = 0; b < 256; ++b)
        terminal.byte(static_cast<std::uint8_t>(b));
    terminal.key(Key::Enter);
    terminal.line(std::string(300, '9'));
    terminal.line("  12abc  $zz  -  +  --5  99999999999999999999999  $FFFFFFFFF");
    for (int i = 0; i < 20; ++i)
        terminal.line("pegado " + std::to_string(i) + " \t fin");
}

struct PromptKind {
    const char* name;
    const char* menu;
    const char* item;
    std::vector<std::string> before;  // answers that lead to the question
};

TEST_F(BadInput, EveryByteLongAndPastedLinesAtEveryKindOfQuestion) {
    const PromptKind kinds[] = {
        {"text", "Nuevo", " Nueva pelicula de alquiler", {}},
        {"32-bit number", "Nuevo", " Nueva pelicula de alquiler", {"titulo"}},
        {"rating menu",
         "Nuevo",
         " Nueva pelicula de alquiler",
         {"t", "1999", "g", "d", "dir", "int"}},
        {"16-bit number", "Nuevo", " Nuevo juego", {"juego", "consola"}},
        {"code panel", "Cambios", " Alquilar pelicula", {}},
        {"yes or no key", "Cambios", " Alquilar pelicula", {"1"}},
        {"member question line", "Cambios", " Alquilar pelicula", {}},
        {"calculator operation", "Nuevo", " Calculadora", {"5"}},
        {"help index", "Ayuda", " Indice", {}},
        {"warning key", "Socio", " Borrar todos socios", {}},
        {"clock key", "Socio", " Hora ", {}},
        {"listing page key", "Socio", " Listar socios", {}},
    };
    for (const PromptKind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        SetUp();
        ScriptedTerminal terminal;
        terminal.choose(kind.menu, kind.item);
        for (const std::string& answer : kind.before)
            terminal.line(answer);
        hostileAnswers(terminal);
        const auto outcome = test::runWholeProgram(terminal);
        EXPECT_TRUE(outcome.ending == Ending::scriptEnded || outcome.ending == Ending::exited)
            << static_cast<int>(outcome.ending) << " " << outcome.message;
        expectFilesWhole();
    }
}

TEST_F(BadInput, StormsOfKeysAndPressesLeaveTheFilesWhole) {
    std::mt19937 random(20261222);
    for (int storm = 0; storm < 20; ++storm) {
        SCOPED_TRACE(storm);
        SetUp();
        ScriptedTerminal terminal;
        for (int step = 0; step < 3000; ++step) {
            const int what = static_cast<int>(random() % 100);
            // Byte 18 (Alt+E, Ctrl+R) would end the program on the menu bar: left out, so a
            // storm goes on through many commands.
            const auto anyByte = [&] {
                const auto b = static_cast<std::uint8_t>(random() % 256);
                return b == 18 ? std::uint8_t{19} : b;
            };
            if (what < 60) {
                terminal.byte(anyByte());
            } else if (what < 75) {
                terminal.key(Key::Enter);
            } else if (what < 85) {
                // An extended key: an arrow, a function key or an Alt combination.
                terminal.byte(0).byte(anyByte());
            } else if (what < 95) {
                terminal.click(static_cast<int>(random() % 80), static_cast<int>(random() % 25));
            } else {
                terminal.line(std::to_string(static_cast<int>(random() % 20) - 5));
            }
        }
        const auto outcome = test::runWholeProgram(terminal);
        EXPECT_TRUE(outcome.ending == Ending::scriptEnded || outcome.ending == Ending::exited)
            << static_cast<int>(outcome.ending) << " " << outcome.message;
        // The storm ran to its end: the program neither stopped nor hung on the way.
        EXPECT_EQ(terminal.eventsLeft(), 0u);
        expectFilesWhole();
    }
}

}  // namespace
}  // namespace merlanto
