// Screen pieces only the movie commands use: the cards and the not-found notice.
#include "movies/movie_screens.h"

namespace merlanto {

// The upper limit comes from the table's size, so a longer table widens the accepted range. Rating
// 3 reads index 2, " No recomendada menores 18 a.".
void updateRatingText(CounterSession& counter, std::int32_t rating) {
    if (rating >= 1 && rating <= static_cast<std::int32_t>(RATING_TEXTS.size())) {
        // The range check has to come first: a rating of 0 would turn into a huge index once 1 is
        // taken off and the result is made unsigned.
        counter.ratingText.assign(RATING_TEXTS[static_cast<std::size_t>(rating - 1)]);
    }
}

// Judged by the status text alone, since the renter code outlives the rental.
bool isRented(const MovieRecord& movie) {
    return movie.status == MOVIE_RENTED;
}

void writeCardHead(Console& console, const MovieRecord& movie) {
    console.writeLabelledLine(" Titulo      : ", movie.title.view());
    console.writeLabelledLine(" Año         : "_cp, movie.year);
    console.writeLabelledLine(" Genero      : ", movie.genre.view());
    console.writeLabelledLine(" Duracion    : ", movie.duration.view());
    console.writeLabelledLine(" Director    : ", movie.director.view());
    console.writeLabelledLine(" Interpretes : ", movie.cast.view());
    console.writeLabelledLine(" Codigo      : ", movie.code);
    console.writeLabelledLine(" Cantidad    : ", movie.quantity.view());
    console.writeLabelledLine(" Precio      : ", movie.price);
}

void writeRatingCard(CounterSession& counter, const MovieRecord& movie) {
    Console& console = counter.console;
    // Has to precede the "Cal.Moral" line, which prints the counter's text.
    updateRatingText(counter, movie.rating);
    writeCardHead(console, movie);
    console.writeLabelledLine(" Cal.Moral   : ", counter.ratingText.view());
    console.writeLabelledLine(" Estado      : ", movie.status.view());
    if (isRented(movie)) console.writeLabelledLine("Alquilada a  : ", movie.renterCode);
    console.endLine();
}

// Needs only the console, because no rating is shown and the counter's ratingText is not touched.
void writeReturnDateCard(Console& console, const MovieRecord& movie) {
    writeCardHead(console, movie);
    console.writeLabelledLine(" Fecha vuelta: ", movie.returnDate);
    console.writeLabelledLine(" Estado     : ", movie.status.view());
    if (isRented(movie)) console.writeLabelledLine("Alquilada a : ", movie.renterCode);
}

void waitAfterCard(Console& console) {
    console.endLine();
    console.endLine();
    console.writeText(" PULSE UNA TECLA PARA CONTINUAR");
    console.waitKey();
}

// The rental, the return and the search come here only after a scan without a match, so the
// clearing wipes no movie card.
void showMovieNotFound(Console& console) {
    console.clearWindow();
    console.writeText(" Pelicula no encontrada");
    console.waitKey();
}

}  // namespace merlanto
