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
#include "store/record_buffers.h"

namespace merlanto {

bool confirmRenter() {
    bool renterConfirmed = true;
    // The movie's card window is still set; the member question needs the whole screen.
    useWholeScreen();
    drawBackdrop();
    const std::int32_t memberCode = askInSmallPanel("Introduzca el codigo de socio");
    openWorkPanel(40, 17);
    bool found = false;
    // Every member with the code is asked about, so a code two members share is noticed.
    scanRecords(MEMBERS_FILE, currentMember, [&](MemberScan&) {
        if (currentMember.code != memberCode) return ScanStep::next;
        found = true;
        writeMemberCard(currentMember);
        endLine();
        writeText("¿Alquilar la pelicula "_cp);
        writeText(currentMovie.title.view());
        writeText(" a este socio? (S/N)");
        endLine();
        if (readYesLine()) {
            chosenRenterCode = currentMember.code;
            // The counter has always echoed the accepted code twice over (15 reads 1515).
            writeNumber(chosenRenterCode);
            writeNumber(chosenRenterCode);
        } else {
            renterConfirmed = false;
        }
        endLine();
        writeText(" PULSE UNA TECLA PARA CONTINUAR");
        waitKey();
        return ScanStep::next;
    });
    if (!found) {
        renterConfirmed = false;
        clearWindow();
        writeText(" No se ha encontrado el socio de codigo ");
        writeNumber(memberCode);
    }
    useWholeScreen();
    waitKey();
    return renterConfirmed;
}

void rentMovie() {
    const WholeScreenOnReturn wholeScreenOnReturn;
    const std::int32_t lookupCode = askInSmallPanel("Introduzca el n° de pelicula a alquilar "_cp);
    openWorkPanel(60, 17);
    bool found = false;
    scanRecords(MOVIES_FILE, currentMovie, [&](MovieScan& scan) {
        if (currentMovie.code != lookupCode) return ScanStep::next;
        found = true;
        writeRatingCard(currentMovie);
        if (isRented(currentMovie)) {
            writeText(" Esta pelicula ya esta alquilada");
            waitKey();
            return ScanStep::stop;
        }
        writeText(" ¿Alquilar? (S/N) "_cp);
        const bool yes = readYesKey();
        endLine();
        if (!yes) return ScanStep::next;
        // The movies file stays open on this movie while the members file is scanned.
        if (!confirmRenter()) return ScanStep::stop;
        openWorkPanel(40, 17);
        currentMovie.status.assign(MOVIE_RENTED);
        currentMovie.renterCode = chosenRenterCode;
        if (!rewrittenOrTold(scan)) return ScanStep::stop;
        writeText(currentMovie.status.view());
        writeText(" Pelicula alquilada ");
        endLine();
        waitKey();
        return ScanStep::stop;
    });
    if (!found) showMovieNotFound();
}

}  // namespace merlanto
