// Every file step of the counter waits for another counter's lock through the counter's watcher:
// whichever command meets a lock held elsewhere shows " Esperando a otro mostrador" after a
// second, and goes on as usual once the lock is given back. Another process holds the lock and
// lets it go as soon as the notice shows (or, should a step wait without the watcher, after a
// few seconds, so that the test fails instead of hanging).
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "screens/lock_wait_notice.h"
#include "store/file_lock.h"
#include "store/records.h"
#include "support/other_process_lock.h"
#include "support/program_run.h"
#include "support/record_builders.h"
#include "support/record_files.h"
#include "support/screen_text.h"
#include "support/scripted_terminal.h"
#include "support/test_folder.h"

namespace merlanto {
namespace {

using test::Ending;
using test::ScriptedTerminal;

// The scripted terminal, with another counter that holds a lock from a step of the script until
// the program shows that it waits for it.
class LockHoldingTerminal : public ScriptedTerminal {
  public:
    std::function<void()> hold(const char* file, LockKind kind) {
        return [this, file, kind] { held_.emplace(file, kind, std::chrono::seconds(4)); };
    }
    void present(const Screen& screen) override {
        ScriptedTerminal::present(screen);
        if (held_ &&
            test::screenText(screen).find(OTHER_COUNTER_WAIT_NOTICE) != std::string::npos) {
            held_.reset();
            noticeShown = true;
        }
    }

    bool noticeShown = false;

  private:
    std::optional<test::OtherProcessLock> held_;
};

void writeOneOfEach() {
    test::writeRecords<MovieRecord>("nuevas.mto",
                                    {test::movie({.code = 1, .year = 1991, .title = "Pelicula"})});
    test::writeRecords<GameRecord>("juegos.mto", {test::game({.name = "Juego", .code = 1})});
    test::writeRecords<MemberRecord>("socios.mto",
                                     {test::member({.name = "Socio", .dni = 1001, .code = 1})});
}

using Hold = std::function<void()>;

struct Step {
    const char* name;
    const char* file;
    LockKind held;
    std::function<void(LockHoldingTerminal&, const Hold&)> script;
};

void PrintTo(const Step& step, std::ostream* out) {
    *out << step.name;
}

const Step kSteps[] = {
    {"NewMovie", "nuevas.mto", LockKind::shared,
     [](LockHoldingTerminal& t, const Hold& hold) {
         t.choose("Nuevo", " Nueva pelicula de alquiler");
         for (const char* answer :
              {"Nueva", "2001", "Drama", "90", "Autora", "Reparto", "4", "1", "30"}) {
             t.line(answer);
         }
         t.run(hold).line("250");
     }},
    {"NewGame", "juegos.mto", LockKind::shared,
     [](LockHoldingTerminal& t, const Hold& hold) {
         t.choose("Nuevo", " Nuevo juego").line("Tetris").line("Game Boy").line("100").line("2");
         t.run(hold).line("9");
     }},
    {"NewMember", "socios.mto", LockKind::shared,
     [](LockHoldingTerminal& t, const Hold& hold) {
         t.choose("Socio", " Nuevo socio").line("Eva").line("2002").line("Sol 2").line("600");
         t.run(hold).line("2");
     }},
    {"MovieSearch", "nuevas.mto", LockKind::exclusive,
     [](LockHoldingTerminal& t, const Hold& hold) {
         t.choose("Listar", " Buscar pelicula").run(hold).line("1");
     }},
    {"MoviesOfAYear", "nuevas.mto", LockKind::exclusive,
     [](LockHoldingTerminal& t, const Hold& hold) {
         t.choose("Listar", " Listar por año").run(hold).line("1991");
     }},
    {"AllMovies", "nuevas.mto", LockKind::exclusive,
     [](LockHoldingTerminal& t, const Hold& hold) {
         t.run(hold).choose("Listar", " Listar peliculas");
     }},
    {"MovieReturn", "nuevas.mto", LockKind::exclusive,
     [](LockHoldingTerminal& t, const Hold& hold) {
         t.choose("Cambios", " Devolver pelicula").run(hold).line("1");
     }},
    {"MovieChange", "nuevas.mto", LockKind::exclusive,
     [](LockHoldingTerminal& t, const Hold& hold) {
         t.choose("Cambios", " Cambiar datos pelicula").run(hold).line("1");
     }},
    {"MovieRental", "nuevas.mto", LockKind::exclusive,
     [](LockHoldingTerminal& t, const Hold& hold) {
         t.choose("Cambios", " Alquilar pelicula").run(hold).line("1");
     }},
    {"RentalsMemberStep", "socios.mto", LockKind::exclusive,
     [](LockHoldingTerminal& t, const Hold& hold) {
         t.choose("Cambios", " Alquilar pelicula").line("1").byte('s').run(hold).line("1");
     }},
    // The movie was read a moment ago; another counter reads the file as it is rewritten.
    {"RentalsRewrite", "nuevas.mto", LockKind::shared,
     [](LockHoldingTerminal& t, const Hold& hold) {
         t.choose("Cambios", " Alquilar pelicula").line("1").byte('s').line("1").line("s");
         t.byte(' ').run(hold).byte(' ');
     }},
    {"GameRental", "juegos.mto", LockKind::exclusive,
     [](LockHoldingTerminal& t, const Hold& hold) {
         t.choose("Cambios", " Alquilar juego").run(hold).line("1");
     }},
    {"Games", "juegos.mto", LockKind::exclusive,
     [](LockHoldingTerminal& t, const Hold& hold) {
         t.run(hold).choose("Listar", " Listar juegos");
     }},
    {"MemberSearch", "socios.mto", LockKind::exclusive,
     [](LockHoldingTerminal& t, const Hold& hold) {
         t.choose("Socio", " Buscar socio").run(hold).line("1001");
     }},
    {"Members", "socios.mto", LockKind::exclusive,
     [](LockHoldingTerminal& t, const Hold& hold) {
         t.run(hold).choose("Socio", " Listar socios");
     }},
    {"DeleteAllMembers", "socios.mto", LockKind::shared,
     [](LockHoldingTerminal& t, const Hold& hold) {
         t.choose("Socio", " Borrar todos socios").run(hold).byte('s');
     }},
};

class CounterLockWait : public ::testing::TestWithParam<Step> {
  protected:
    test::TestFolder folder;
};

TEST_P(CounterLockWait, TellsOfTheWaitAndGoesOnWhenTheLockComes) {
    const Step& step = GetParam();
    writeOneOfEach();
    LockHoldingTerminal terminal;
    step.script(terminal, terminal.hold(step.file, step.held));
    const auto outcome = test::runWholeProgram(terminal);
    EXPECT_EQ(outcome.ending, Ending::scriptEnded) << outcome.message;
    EXPECT_TRUE(terminal.noticeShown) << "the step did not wait through the counter";
    // Once the lock came the notice went, and the command went on to its next wait.
    EXPECT_FALSE(test::screenText(terminal.presented()).find(OTHER_COUNTER_WAIT_NOTICE) !=
                 std::string::npos)
        << test::screenText(terminal.presented());
}

INSTANTIATE_TEST_SUITE_P(Steps, CounterLockWait, ::testing::ValuesIn(kSteps),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// An import holds a file while the counter starts: the start-up's look at the locks waits, and
// says so, over the first screen.
TEST(CounterLockWaitAtStart, TellsOfTheWaitOverTheFirstScreen) {
    const test::TestFolder folder;
    writeOneOfEach();
    LockHoldingTerminal terminal;
    terminal.hold("juegos.mto", LockKind::exclusive)();
    terminal.alt('e');
    const auto outcome = test::runWholeProgram(terminal);
    EXPECT_EQ(outcome.ending, Ending::exited) << outcome.message;
    EXPECT_TRUE(terminal.noticeShown);
}

}  // namespace
}  // namespace merlanto
