// Screen pieces only the movie commands use: the cards and the not-found notice.
#include "movies/movie_screens.h"

#include "console/console.h"
#include "store/record_buffers.h"

namespace merlanto {

bool isRented(const MovieRecord& movie) {
    return movie.status == MOVIE_RENTED;
}

void writeCardHead(const MovieRecord& movie) {
    writeLabelledLine(" Titulo      : ", movie.title.view());
    writeLabelledLine(" Año         : "_cp, movie.year);
    writeLabelledLine(" Genero      : ", movie.genre.view());
    writeLabelledLine(" Duracion    : ", movie.duration.view());
    writeLabelledLine(" Director    : ", movie.director.view());
    writeLabelledLine(" Interpretes : ", movie.cast.view());
    writeLabelledLine(" Codigo      : ", movie.code);
    writeLabelledLine(" Cantidad    : ", movie.quantity.view());
    writeLabelledLine(" Precio      : ", movie.price);
}

void writeRatingCard(const MovieRecord& movie) {
    updateRatingText(movie.rating);
    writeCardHead(movie);
    writeLabelledLine(" Cal.Moral   : ", ratingText.view());
    writeLabelledLine(" Estado      : ", movie.status.view());
    if (isRented(movie)) writeLabelledLine("Alquilada a  : ", movie.renterCode);
    endLine();
}

void writeReturnDateCard(const MovieRecord& movie) {
    writeCardHead(movie);
    writeLabelledLine(" Fecha vuelta: ", movie.returnDate);
    writeLabelledLine(" Estado     : ", movie.status.view());
    if (isRented(movie)) writeLabelledLine("Alquilada a : ", movie.renterCode);
}

void waitAfterCard() {
    endLine();
    endLine();
    writeText(" PULSE UNA TECLA PARA CONTINUAR");
    waitKey();
}

void showMovieNotFound() {
    clearWindow();
    writeText(" Pelicula no encontrada");
    waitKey();
}

}  // namespace merlanto
