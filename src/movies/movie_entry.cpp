// The new movie entry: the questions for a new movie, one after the other in the work panel the
// menu drew, and the movie appended to "nuevas.mto" as available.
#include "console/console.h"
#include "movies/movie_commands.h"
#include "movies/movie_screens.h"
#include "screens/panels.h"
#include "screens/questions.h"
#include "store/file_steps.h"

namespace merlanto {

namespace {

// The rating menu until one of its four numbers is typed; a refusal's notice runs on into the
// menu's first line.
void askRating(CounterSession& counter) {
    Console& console = counter.console;
    for (;;) {
        console.writeText(" Eliga la calificacion moral ");
        console.endLine();
        console.writeText("  1--> No recomendada menores 7");
        console.endLine();
        console.writeText("  2--> No recomendada menores 13");
        console.endLine();
        console.writeText("  3--> No recomendada menores 18");
        console.endLine();
        console.writeText("  4--> Todos los publicos");
        console.endLine();
        counter.currentMovie.rating = readNumberAnswer(console);
        if (counter.currentMovie.rating >= 1 && counter.currentMovie.rating <= 4) return;
        console.writeText(" Elija 1,2,3 o 4");
    }
}

}  // namespace

void enterNewMovie(CounterSession& counter) {
    Console& console = counter.console;
    MovieRecord& movie = counter.currentMovie;
    const WholeScreenOnReturn wholeScreenOnReturn{console};
    console.setWindow(2, 5, 60, 17);
    askText(console, TITLE_PROMPT, movie.title);
    askNumber(console, YEAR_PROMPT, movie.year);
    askText(console, GENRE_PROMPT, movie.genre);
    askText(console, DURATION_PROMPT, movie.duration);
    askText(console, DIRECTOR_PROMPT, movie.director);
    askText(console, CAST_PROMPT, movie.cast);
    askRating(counter);
    askText(console, QUANTITY_PROMPT, movie.quantity);
    askNumber(console, CODE_PROMPT, movie.code);
    askNumber(console, PRICE_PROMPT, movie.price);
    movie.status.assign(MOVIE_AVAILABLE);
    // A new movie has had no renter and no return date yet; the buffer may still hold those
    // of the movie handled last.
    movie.renterCode = 0;
    movie.returnDate = 0;
    appendRecord(MOVIES_FILE, movie, &counter.lockWaits);
}

}  // namespace merlanto
