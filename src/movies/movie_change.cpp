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
#include "store/record_buffers.h"

namespace merlanto {

namespace {

// Field 10, the return date, is not listed on the menu but is how a return date is set. Any
// other number changes nothing.
void askField(std::int16_t fieldNumber) {
    switch (fieldNumber) {
        case 1:
            askText(TITLE_PROMPT, currentMovie.title);
            break;
        case 2:
            askNumber(YEAR_PROMPT, currentMovie.year);
            break;
        case 3:
            askText(GENRE_PROMPT, currentMovie.genre);
            break;
        case 4:
            askText(DURATION_PROMPT, currentMovie.duration);
            break;
        case 5:
            askText(DIRECTOR_PROMPT, currentMovie.director);
            break;
        case 6:
            askText(CAST_PROMPT, currentMovie.cast);
            break;
        case 7:
            askNumber(CODE_PROMPT, currentMovie.code);
            break;
        case 8:
            askText(QUANTITY_PROMPT, currentMovie.quantity);
            break;
        case 9:
            askNumber(PRICE_PROMPT, currentMovie.price);
            break;
        case 10:
            askNumber(RETURN_DATE_PROMPT, currentMovie.returnDate);
            break;
        default:
            break;
    }
}

}  // namespace

void changeMovieData() {
    const WholeScreenOnReturn wholeScreenOnReturn;
    const std::int32_t lookupCode =
        askInSmallPanel("Introduzca el codigo de pelicula a modificar ");
    // Down to the panel's bottom edge: the field menu and its question need the room.
    openWorkPanel(60, 23);
    bool found = false;
    scanRecords(MOVIES_FILE, currentMovie, [&](MovieScan& scan) {
        if (currentMovie.code != lookupCode) return ScanStep::next;
        found = true;
        writeReturnDateCard(currentMovie);
        waitAfterCard();
        clearWindow();
        writeText("Introduzca el nº de campo que quiera editar y pulse enter"_cp);
        endLine();
        writeText(" 1-> Titulo, 2->Año, 3->Genero, 4->Duracion"_cp);
        endLine();
        writeText(" 5-> Director, 6-> Interpretes, 7->Codigo");
        endLine();
        writeText(" 8-> Cantidad, 9-> Precio");
        endLine();
        // The field number is kept in 16 bits; a number beyond them is refused and typed again.
        askField(readShortNumberAnswer());
        // Nothing follows the write, whether it was made or refused.
        static_cast<void>(rewrittenOrTold(scan));
        return ScanStep::stop;
    });
    if (!found) {
        clearWindow();
        writeText(" Pelicula no encontrada");
        writeText(" PULSE UNA TECLA PARA CONTINUAR");
        endLine();
        waitKey();
    }
}

}  // namespace merlanto
