// The new movie entry: the questions for a new movie, one after the other in the work panel the
// menu drew, and the movie appended to "nuevas.mto" as available.
#include "console/console.h"
#include "movies/movie_commands.h"
#include "movies/movie_screens.h"
#include "screens/panels.h"
#include "screens/questions.h"
#include "store/file_steps.h"
#include "store/record_buffers.h"

namespace merlanto {

namespace {

// The rating menu until one of its four numbers is typed; a refusal's notice runs on into the
// menu's first line.
void askRating() {
    for (;;) {
        writeText(" Eliga la calificacion moral ");
        endLine();
        writeText("  1--> No recomendada menores 7");
        endLine();
        writeText("  2--> No recomendada menores 13");
        endLine();
        writeText("  3--> No recomendada menores 18");
        endLine();
        writeText("  4--> Todos los publicos");
        endLine();
        currentMovie.rating = readNumberAnswer();
        if (currentMovie.rating >= 1 && currentMovie.rating <= 4) return;
        writeText(" Elija 1,2,3 o 4");
    }
}

}  // namespace

void enterNewMovie() {
    const WholeScreenOnReturn wholeScreenOnReturn;
    setWindow(2, 5, 60, 17);
    askText(TITLE_PROMPT, currentMovie.title);
    askNumber(YEAR_PROMPT, currentMovie.year);
    askText(GENRE_PROMPT, currentMovie.genre);
    askText(DURATION_PROMPT, currentMovie.duration);
    askText(DIRECTOR_PROMPT, currentMovie.director);
    askText(CAST_PROMPT, currentMovie.cast);
    askRating();
    askText(QUANTITY_PROMPT, currentMovie.quantity);
    askNumber(CODE_PROMPT, currentMovie.code);
    askNumber(PRICE_PROMPT, currentMovie.price);
    currentMovie.status.assign(MOVIE_AVAILABLE);
    // A new movie has had no renter and no return date yet; the buffer may still hold those
    // of the movie handled last.
    currentMovie.renterCode = 0;
    currentMovie.returnDate = 0;
    appendRecord(MOVIES_FILE, currentMovie);
}

}  // namespace merlanto
