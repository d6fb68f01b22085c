// The movie return: the movie found by its code is shown and, when the shop keeper confirms,
// rewritten as available. The last renter's code stays in the record.
#include "console/console.h"
#include "movies/movie_commands.h"
#include "movies/movie_screens.h"
#include "screens/counter_notices.h"
#include "screens/panels.h"
#include "screens/questions.h"
#include "store/file_steps.h"

namespace merlanto {

void returnMovie(CounterSession& counter) {
    Console& console = counter.console;
    MovieRecord& movie = counter.currentMovie;
    const WholeScreenOnReturn wholeScreenOnReturn{console};
    counter.lookupCode = askInSmallPanel(console, "Introduzca el n° de pelicula a devolver "_cp);
    openWorkPanel(console, 40, 17);
    bool found = false;
    scanRecords(MOVIES_FILE, movie, &counter.lockWaits, [&](MovieScan& scan) {
        if (movie.code != counter.lookupCode) return ScanStep::next;
        found = true;
        writeRatingCard(counter, movie);
        // Only "Disponible" is in the shop: a movie with any other status can be taken back.
        if (movie.status == MOVIE_AVAILABLE) {
            console.writeText(" Esta pelicula ya esta disponible");
            console.waitKey();
            return ScanStep::stop;
        }
        console.writeText(" ¿Devolver? (S/N) "_cp);
        const bool yes = readYesKey(console);
        console.endLine();
        if (!yes) return ScanStep::next;
        movie.status.assign(MOVIE_AVAILABLE);
        if (!rewrittenOrTold(console, scan)) return ScanStep::stop;
        console.writeText(movie.status.view());
        console.writeText(" Pelicula devuelta ");
        console.endLine();
        console.waitKey();
        return ScanStep::stop;
    });
    if (!found) showMovieNotFound(console);
}

}  // namespace merlanto
