// The movie data change: the first movie with the code typed is shown, one field picked from
// the field menu gets a new value, and the record is written back in place.
#include <cstdint>

#include "console/console.h"
#include "movies/movie_commands.h"
#include "movies/movie_screens.h"
#include "screens/counter_notices.h"
#include "screens/panels.h"
#include "screens/questions.h"
#include "store/file_steps.h"

namespace merlanto {

namespace {

// Field 10, the return date, is not listed on the menu but is how a return date is set. Any
// other number changes nothing.
void askField(CounterSession& counter, std::int16_t fieldNumber) {
    Console& console = counter.console;
    MovieRecord& movie = counter.currentMovie;
    switch (fieldNumber) {
        case 1:
            askText(console, TITLE_PROMPT, movie.title);
            break;
        case 2:
            askNumber(console, YEAR_PROMPT, movie.year);
            break;
        case 3:
            askText(console, GENRE_PROMPT, movie.genre);
            break;
        case 4:
            askText(console, DURATION_PROMPT, movie.duration);
            break;
        case 5:
            askText(console, DIRECTOR_PROMPT, movie.director);
            break;
        case 6:
            askText(console, CAST_PROMPT, movie.cast);
            break;
        case 7:
            askNumber(console, CODE_PROMPT, movie.code);
            break;
        case 8:
            askText(console, QUANTITY_PROMPT, movie.quantity);
            break;
        case 9:
            askNumber(console, PRICE_PROMPT, movie.price);
            break;
        case 10:
            askNumber(console, RETURN_DATE_PROMPT, movie.returnDate);
            break;
        default:
            break;
    }
}

}  // namespace

void changeMovieData(CounterSession& counter) {
    Console& console = counter.console;
    MovieRecord& movie = counter.currentMovie;
    const WholeScreenOnReturn wholeScreenOnReturn{console};
    counter.lookupCode = askInSmallPanel(console, "Introduzca el codigo de pelicula a modificar ");
    // Down to the panel's bottom edge: the field menu and its question need the room.
    openWorkPanel(console, 60, 23);
    bool found = false;
    scanRecords(MOVIES_FILE, movie, &counter.lockWaits, [&](MovieScan& scan) {
        if (movie.code != counter.lookupCode) return ScanStep::next;
        found = true;
        writeReturnDateCard(console, movie);
        waitAfterCard(console);
        console.clearWindow();
        console.writeText("Introduzca el nº de campo que quiera editar y pulse enter"_cp);
        console.endLine();
        console.writeText(" 1-> Titulo, 2->Año, 3->Genero, 4->Duracion"_cp);
        console.endLine();
        console.writeText(" 5-> Director, 6-> Interpretes, 7->Codigo");
        console.endLine();
        console.writeText(" 8-> Cantidad, 9-> Precio");
        console.endLine();
        // The field number is kept in 16 bits; a number beyond them is refused and typed again.
        askField(counter, readShortNumberAnswer(console));
        // Nothing follows the write, whether it was made or refused.
        static_cast<void>(rewrittenOrTold(console, scan));
        return ScanStep::stop;
    });
    if (!found) {
        console.clearWindow();
        console.writeText(" Pelicula no encontrada");
        console.writeText(" PULSE UNA TECLA PARA CONTINUAR");
        console.endLine();
        console.waitKey();
    }
}

}  // namespace merlanto
