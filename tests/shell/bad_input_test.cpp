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
#include "support/record_files.h"
#include "support/scripted_terminal.h"
#include "support/test_folder.h"

namespace merlanto {
namespace {

using test::Ending;
using test::Key;
using test::ScriptedTerminal;

MovieRecord aMovie(std::int32_t code) {
    MovieRecord m;
    m.code = code;
    m.rating = 1;
    m.year = 1990 + code;
    m.title.assign("Pelicula");
    m.status.assign("Disponible");
    return m;
}

MemberRecord aMember(std::int32_t code) {
    MemberRecord m;
    m.code = code;
    m.dni = 1000 + code;
    m.name.assign("Socio");
    return m;
}

GameRecord aGame(std::int16_t code) {
    GameRecord g;
    g.code = code;
    g.name.assign("Juego");
    g.status.assign("Disponible");
    return g;
}

class BadInput : public ::testing::Test {
  protected:
    void SetUp() override {
        test::writeRecords<MovieRecord>("nuevas.mto", {aMovie(1), aMovie(2)});
        test::writeRecords<GameRecord>("juegos.mto", {aGame(1)});
        test::writeRecords<MemberRecord>("socios.mto", {aMember(1)});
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
    char menuKey;
    int downs;
    std::vector<std::string> before;  // answers that lead to the question
};

TEST_F(BadInput, EveryByteLongAndPastedLinesAtEveryKindOfQuestion) {
    const PromptKind kinds[] = {
        {"text", 'n', 0, {}},
        {"32-bit number", 'n', 0, {"titulo"}},
        {"rating menu", 'n', 0, {"t", "1999", "g", "d", "dir", "int"}},
        {"16-bit number", 'n', 1, {"juego", "consola"}},
        {"code panel", 'c', 2, {}},
        {"yes or no key", 'c', 2, {"1"}},
        {"member question line", 'c', 2, {}},
        {"calculator operation", 'n', 2, {"5"}},
        {"help index", 'a', 1, {}},
        {"warning key", 's', 2, {}},
        {"clock key", 's', 3, {}},
        {"listing page key", 's', 1, {}},
    };
    for (const PromptKind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        SetUp();
        ScriptedTerminal terminal;
        terminal.alt(kind.menuKey);
        for (int i = 0; i < kind.downs; ++i)
            terminal.key(Key::Down);
        terminal.key(Key::Enter);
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
