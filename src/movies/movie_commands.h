// The movie commands of the menus: entry, rental to a member, return, search by code, data
// change and the two listings. Each works on the counter's movie buffer and "nuevas.mto".
#pragma once

#include "screens/counter_session.h"

namespace merlanto {

// "Nuevo": asks for a new movie and appends it as available.
void enterNewMovie(CounterSession& counter);

// "Cambios": rent a movie to a member, take it back, change one field of its data.
void rentMovie(CounterSession& counter);
void returnMovie(CounterSession& counter);
void changeMovieData(CounterSession& counter);

// The rental's member step, run while the movies file is open on the movie found: asks for a
// member code, shows each member with it and asks whether to rent them the movie. True when
// every such member was accepted; the counter's chosenRenterCode then holds the member's code.
bool confirmRenter(CounterSession& counter);

// "Listar": every movie with a code, every movie page by page, the first movie of a year.
void searchMovieByCode(CounterSession& counter);
void listAllMovies(CounterSession& counter);
void listMoviesOfYear(CounterSession& counter);

}  // namespace merlanto
