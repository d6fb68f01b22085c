// The movie commands of the menus: entry, rental to a member, return, search by code, data
// change and the two listings. Each takes no arguments and works on the movie record buffer
// and "nuevas.mto".
#pragma once

namespace merlanto {

// "Nuevo": asks for a new movie and appends it as available.
void enterNewMovie();

// "Cambios": rent a movie to a member, take it back, change one field of its data.
void rentMovie();
void returnMovie();
void changeMovieData();

// The rental's member step, run while the movies file is open on the movie found: asks for a
// member code, shows each member with it and asks whether to rent them the movie. True when
// every such member was accepted; chosenRenterCode then holds the member's code.
bool confirmRenter();

// "Listar": every movie with a code, every movie page by page, the first movie of a year.
void searchMovieByCode();
void listAllMovies();
void listMoviesOfYear();

}  // namespace merlanto
