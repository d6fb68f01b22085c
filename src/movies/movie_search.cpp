// The movie search by code: every movie with the code typed, one card after the other, each
// with its key wait. Only reads.
#include "console/console.h"
#include "movies/movie_commands.h"
#include "movies/movie_screens.h"
#include "screens/panels.h"
#include "screens/questions.h"
#include "store/file_steps.h"

namespace merlanto {

void searchMovieByCode(CounterSession& counter) {
    Console& console = counter.console;
    MovieRecord& movie = counter.currentMovie;
    const WholeScreenOnReturn wholeScreenOnReturn{console};
    counter.lookupCode = askInSmallPanel(console, "Introduzca el codigo de pelicula a buscar ");
    openWorkPanel(console, 40, 17);
    bool found = false;
    // Read to the end: codes are not unique, and the shop keeper sees every movie with one.
    scanRecordsWhere(MOVIES_FILE, movie, &counter.lockWaits, movieCodeIs(counter.lookupCode),
                     [&](MovieScan&) {
                         found = true;
                         writeReturnDateCard(console, movie);
                         waitAfterCard(console);
                         return ScanStep::next;
                     });
    if (!found) showMovieNotFound(console);
}

}  // namespace merlanto
