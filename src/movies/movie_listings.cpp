// The movie listings: every movie of the file one page at a time, and the first movie of a
// given year. Both only read.
#include <cstdint>

#include "console/console.h"
#include "console/mouse.h"
#include "movies/movie_commands.h"
#include "movies/movie_screens.h"
#include "screens/panels.h"
#include "screens/questions.h"
#include "screens/record_pages.h"
#include "store/file_steps.h"
#include "store/record_buffers.h"

namespace merlanto {

namespace {

// The listing's page: the status comes before the rating here.
void writeListingPage(const MovieRecord& movie) {
    updateRatingText(movie.rating);
    writeCardHead(movie);
    writeLabelledLine(" Estado      : ", movie.status.view());
    writeLabelledLine(" Cal.Moral   : ", ratingText.view());
    if (isRented(movie)) writeLabelledLine("Alquilada a  : ", movie.renterCode);
}

}  // namespace

void listAllMovies() {
    const WholeScreenOnReturn wholeScreenOnReturn;
    mouseHide();
    setWindow(2, 5, 60, 22);
    writeText(" Listado de las peliculas ");
    endLine();
    writeText(" ");
    endLine();
    const std::int64_t recordsRead =
        pageThroughRecords(MOVIES_FILE, currentMovie, [] { writeListingPage(currentMovie); });
    if (recordsRead == 0) {
        writeText(" No se han encontrado peliculas");
        endLine();
        waitKey();
    }
}

void listMoviesOfYear() {
    const WholeScreenOnReturn wholeScreenOnReturn;
    const std::int32_t year = askInSmallPanel("Introduzca el año "_cp);
    openWorkPanel(40, 17);
    bool found = false;
    scanRecords(MOVIES_FILE, currentMovie, [&](MovieScan&) {
        if (currentMovie.year != year) return ScanStep::next;
        found = true;
        writeReturnDateCard(currentMovie);
        waitAfterCard();
        return ScanStep::stop;
    });
    if (!found) {
        clearWindow();
        writeText(" No hay peliculas en el año "_cp);
        writeNumber(year);
        waitKey();
    }
}

}  // namespace merlanto
