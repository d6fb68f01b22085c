// " Alquilar juego" and " Devolver juego": one procedure that finds a game by its code, shows
// its card, asks to confirm and rewrites the record with the new status. The two commands
// differ only by the texts and statuses of their table.
#include <cstdint>
#include <string_view>

#include "base/cp437.h"
#include "console/console.h"
#include "games/game_commands.h"
#include "games/game_fields.h"
#include "screens/counter_notices.h"
#include "screens/panels.h"
#include "screens/questions.h"
#include "store/file_steps.h"

namespace merlanto {

namespace {

struct StatusChange {
    std::string_view prompt;
    std::string_view refusedStatus;  // a game already in the wanted state
    std::string_view refusal;
    std::string_view question;
    std::string_view newStatus;
    std::string_view doneText;  // shown once the record is on disk
};

constexpr StatusChange kRental = {
    "Introduzca el n° de juego a alquilar "_cp,
    GAME_RENTED,
    " Este juego ya esta alquilado",
    " ¿Alquilar? (S/N) "_cp,
    GAME_RENTED,
    GAME_RENTED,
};

constexpr StatusChange kReturn = {
    "Introduzca el n° de juego a devolver "_cp,
    GAME_AVAILABLE,
    " Este juego esta disponible",
    " ¿Devolver? (S/N) "_cp,
    GAME_AVAILABLE,
    " Juego devuelto",
};

void changeGameStatus(CounterSession& counter, const StatusChange& change) {
    Console& console = counter.console;
    GameRecord& game = counter.currentGame;
    const WholeScreenOnReturn wholeScreenOnReturn{console};
    // A game code is kept in 16 bits: a number beyond them is refused instead of being cut
    // to its low 16 bits, which would find another game.
    const std::int16_t wanted = askShortInSmallPanel(console, change.prompt);
    openWorkPanel(console, 40, 17);

    bool found = false;
    scanRecords(GAMES_FILE, game, &counter.lockWaits, [&](GameScan& scan) {
        if (game.code != wanted) return ScanStep::next;
        found = true;
        writeGameCard(console, game);
        console.endLine();
        if (game.status == change.refusedStatus) {
            console.writeText(change.refusal);
            console.waitKey();
            return ScanStep::stop;
        }
        console.writeText(change.question);
        const bool yes = readYesKey(console);
        console.endLine();
        // A declined game lets the shop keeper meet the next game that carries the same code.
        if (!yes) return ScanStep::next;
        game.status.assign(change.newStatus);
        if (!rewrittenOrTold(console, scan)) return ScanStep::stop;
        console.writeText(change.doneText);
        console.endLine();
        console.waitKey();
        return ScanStep::stop;
    });

    if (!found) {
        console.clearWindow();
        console.writeText(" Juego no encontrado");
        console.waitKey();
    }
}

}  // namespace

void rentGame(CounterSession& counter) {
    changeGameStatus(counter, kRental);
}

void returnGame(CounterSession& counter) {
    changeGameStatus(counter, kReturn);
}

}  // namespace merlanto
