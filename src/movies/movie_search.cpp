// The movie search by code: every movie with the code typed, one card after the other, each
// with its key wait. Only reads.
#include "console/console.h"
#include "movies/movie_commands.h"
#include "movies/movie_screens.h"
#include "screens/panels.h"
#include "screens/questions.h"
#include "store/file_steps.h"
#include "store/record_buffers.h"

namespace merlanto {

void searchMovieByCode() {
    const WholeScreenOnReturn wholeScreenOnReturn;
    const std::int32_t lookupCode = askInSmallPanel("Introduzca el codigo de pelicula a buscar ");
    openWorkPanel(40, 17);
    bool found = false;
    // Read to the end: codes are not unique, and the shop keeper sees every movie with one.
    scanRecordsWhere(MOVIES_FILE, currentMovie, movieCodeIs(lookupCode), [&](MovieScan&) {
        found = true;
        writeReturnDateCard(currentMovie);
        waitAfterCard();
        return ScanStep::next;
    });
    if (!found) showMovieNotFound();
}

}  // namespace merlanto
