// The movie return: the movie found by its code is shown and, when the shop keeper confirms,
// rewritten as available. The last renter's code stays in the record.
#include "console/console.h"
#include "movies/movie_commands.h"
#include "movies/movie_screens.h"
#include "screens/counter_notices.h"
#include "screens/panels.h"
#include "screens/questions.h"
#include "store/file_steps.h"
#include "store/record_buffers.h"

namespace merlanto {

void returnMovie() {
    const WholeScreenOnReturn wholeScreenOnReturn;
    const std::int32_t lookupCode = askInSmallPanel("Introduzca el n° de pelicula a devolver "_cp);
    openWorkPanel(40, 17);
    bool found = false;
    scanRecords(MOVIES_FILE, currentMovie, [&](MovieScan& scan) {
        if (currentMovie.code != lookupCode) return ScanStep::next;
        found = true;
        writeRatingCard(currentMovie);
        // Only "Disponible" is in the shop: a movie with any other status can be taken back.
        if (currentMovie.status == MOVIE_AVAILABLE) {
            writeText(" Esta pelicula ya esta disponible");
            waitKey();
            return ScanStep::stop;
        }
        writeText(" ¿Devolver? (S/N) "_cp);
        const bool yes = readYesKey();
        endLine();
        if (!yes) return ScanStep::next;
        currentMovie.status.assign(MOVIE_AVAILABLE);
        if (!rewrittenOrTold(scan)) return ScanStep::stop;
        writeText(currentMovie.status.view());
        writeText(" Pelicula devuelta ");
        endLine();
        waitKey();
        return ScanStep::stop;
    });
    if (!found) showMovieNotFound();
}

}  // namespace merlanto
