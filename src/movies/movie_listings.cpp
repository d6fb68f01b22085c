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

namespace merlanto {

namespace {

// The listing's page: the status comes before the rating here.
void writeListingPage(CounterSession& counter, const MovieRecord& movie) {
    Console& console = counter.console;
    // Runs before the card is written, because the rating line below prints the text kept in the
    // counter, not the movie's number.
    updateRatingText(counter, movie.rating);
    writeCardHead(console, movie);
    console.writeLabelledLine(" Estado      : ", movie.status.view());
    console.writeLabelledLine(" Cal.Moral   : ", counter.ratingText.view());
    // The renter's line depends on the status, not on the code: a return keeps the last renter's
    // code in the record, which would otherwise be printed for a movie back in the shop.
    if (isRented(movie)) console.writeLabelledLine("Alquilada a  : ", movie.renterCode);
}

}  // namespace

void listAllMovies(CounterSession& counter) {
    Console& console = counter.console;
    const WholeScreenOnReturn wholeScreenOnReturn{console};
    counter.mouse.hide();
    console.setWindow(2, 5, 60, 22);
    console.writeText(" Listado de las peliculas ");
    console.endLine();
    console.writeText(" ");
    console.endLine();
    // Each record is read into the counter's movie buffer and the page writer draws from that same
    // buffer, so the listing overwrites whatever movie was held there.
    const std::int64_t recordsRead =
        pageThroughRecords(counter, MOVIES_FILE, counter.currentMovie,
                           [&counter] { writeListingPage(counter, counter.currentMovie); });
    if (recordsRead == 0) {
        console.writeText(" No se han encontrado peliculas");
        console.endLine();
        console.waitKey();
    }
}

// Stops at the first match in file order: with two movies of 1999 on file, only the earlier record
// is shown. The year stays local, so the counter's lookupCode is left alone.
void listMoviesOfYear(CounterSession& counter) {
    Console& console = counter.console;
    MovieRecord& movie = counter.currentMovie;
    const WholeScreenOnReturn wholeScreenOnReturn{console};
    const std::int32_t year = askInSmallPanel(console, "Introduzca el año "_cp);
    openWorkPanel(console, 40, 17);
    bool found = false;
    scanRecords(MOVIES_FILE, movie, &counter.lockWaits, [&](MovieScan&) {
        if (movie.year != year) return ScanStep::next;
        found = true;
        writeReturnDateCard(console, movie);
        waitAfterCard(console);
        return ScanStep::stop;
    });
    // The flag is set inside the scan, so it is still false here only when no record had the year.
    if (!found) {
        console.clearWindow();
        console.writeText(" No hay peliculas en el año "_cp);
        console.writeNumber(year);
        console.waitKey();
    }
}

}  // namespace merlanto
