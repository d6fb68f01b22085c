// A movie with every text of the card filled as a shop's would be (commas, quotes and accented
// letters among them), for the makers of the command-line figures' shops and histories.
#pragma once

#include "base/cp437.h"
#include "store/records.h"

namespace merlanto {

inline MovieRecord filledMovie() {
    MovieRecord movie{};
    movie.cast.assign("Actriz Principal, Actor \"Secundario\", Otra Actriz, Otro Actor");
    movie.director.assign("Directora de la Película"_cp);
    movie.duration.assign("118 min");
    movie.quantity.assign("2 copias");
    movie.genre.assign("Comedia dramática"_cp);
    return movie;
}

}  // namespace merlanto
