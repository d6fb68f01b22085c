// Screen pieces the movie commands share: questions, panels, cards and the not-found notice.
#include "movies/movie_screens.h"

#include "console/console.h"
#include "screens/drawing.h"
#include "screens/screen_frame.h"
#include "store/record_buffers.h"

namespace merlanto {

void askText(std::string_view prompt, ShortString<200>& field) {
    writeText(prompt);
    endLine();
    field.assign(readText(ShortString<200>::capacity));
    skipLine();
}

void askNumber(std::string_view prompt, std::int32_t& field) {
    writeText(prompt);
    endLine();
    field = readNumber();
    skipLine();
}

std::int32_t askInSmallPanel(std::string_view prompt) {
    drawPanel(1, 3, 50, 10, "");
    setWindow(3, 5, 49, 9);
    endLine();
    writeText(prompt);
    endLine();
    const std::int32_t answer = readNumber();
    skipLine();
    return answer;
}

void openWorkPanel(int right, int bottom) {
    setWindow(1, 1, 80, 25);
    drawBackdrop();
    drawPanel(1, 3, 80, 23, "");
    setWindow(2, 5, right, bottom);
    writeText(" ");
    endLine();
}

bool isRented(const MovieRecord& movie) {
    return movie.status == MOVIE_RENTED;
}

bool isYes(std::uint8_t answer) {
    return answer == 's' || answer == 'S';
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
