// The movie rental: the movie found by its code is shown and, once the shop keeper has picked
// the member and confirmed them, rewritten as rented to that member.
#include "console/console.h"
#include "movies/movie_commands.h"
#include "movies/movie_screens.h"
#include "screens/counter_notices.h"
#include "screens/member_card.h"
#include "screens/panels.h"
#include "screens/questions.h"
#include "screens/screen_frame.h"
#include "store/file_steps.h"

namespace merlanto {

bool confirmRenter(CounterSession& counter) {
    Console& console = counter.console;
    MemberRecord& member = counter.currentMember;
    bool renterConfirmed = true;
    // The movie's card window is still set; the member question needs the whole screen.
    useWholeScreen(console);
    drawBackdrop(console);
    const std::int32_t memberCode = askInSmallPanel(console, "Introduzca el codigo de socio");
    openWorkPanel(console, 40, 17);
    bool found = false;
    // Every member with the code is asked about, so a code two members share is noticed.
    scanRecords(MEMBERS_FILE, member, &counter.lockWaits, [&](MemberScan&) {
        if (member.code != memberCode) return ScanStep::next;
        found = true;
        writeMemberCard(console, member);
        console.endLine();
        console.writeText("¿Alquilar la pelicula "_cp);
        console.writeText(counter.currentMovie.title.view());
        console.writeText(" a este socio? (S/N)");
        console.endLine();
        if (readYesLine(console)) {
            counter.chosenRenterCode = member.code;
            // The counter has always echoed the accepted code twice over (15 reads 1515).
            console.writeNumber(counter.chosenRenterCode);
            console.writeNumber(counter.chosenRenterCode);
        } else {
            renterConfirmed = false;
        }
        console.endLine();
        console.writeText(" PULSE UNA TECLA PARA CONTINUAR");
        console.waitKey();
        return ScanStep::next;
    });
    if (!found) {
        renterConfirmed = false;
        console.clearWindow();
        console.writeText(" No se ha encontrado el socio de codigo ");
        console.writeNumber(memberCode);
    }
    useWholeScreen(console);
    console.waitKey();
    return renterConfirmed;
}

void rentMovie(CounterSession& counter) {
    Console& console = counter.console;
    MovieRecord& movie = counter.currentMovie;
    const WholeScreenOnReturn wholeScreenOnReturn{console};
    counter.lookupCode = askInSmallPanel(console, "Introduzca el n° de pelicula a alquilar "_cp);
    openWorkPanel(console, 60, 17);
    bool found = false;
    scanRecords(MOVIES_FILE, movie, &counter.lockWaits, [&](MovieScan& scan) {
        if (movie.code != counter.lookupCode) return ScanStep::next;
        found = true;
        writeRatingCard(counter, movie);
        if (isRented(movie)) {
            console.writeText(" Esta pelicula ya esta alquilada");
            console.waitKey();
            return ScanStep::stop;
        }
        console.writeText(" ¿Alquilar? (S/N) "_cp);
        const bool yes = readYesKey(console);
        console.endLine();
        if (!yes) return ScanStep::next;
        // The movies file stays open on this movie while the members file is scanned.
        if (!confirmRenter(counter)) return ScanStep::stop;
        openWorkPanel(console, 40, 17);
        movie.status.assign(MOVIE_RENTED);
        movie.renterCode = counter.chosenRenterCode;
        if (!rewrittenOrTold(console, scan)) return ScanStep::stop;
        console.writeText(movie.status.view());
        console.writeText(" Pelicula alquilada ");
        console.endLine();
        console.waitKey();
        return ScanStep::stop;
    });
    if (!found) showMovieNotFound(console);
}

}  // namespace merlanto
