/*
 * Checks the HTML that moviesPage and gamesPage write, without a server. Each test builds a shelf
 * in memory, searches it with a query, and gives the page function that same query along with the
 * result of the search. The two must belong together, because the page shows both what was asked
 * and what was found. Expected fragments are compared literally, so line breaks and the order of
 * attributes count.
 */
#include "web/catalogue_pages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace merlanto {
namespace {

bool holds(const std::string& page, const std::string& part) {
    return page.find(part) != std::string::npos;
}

// Duration, cast and rating stay empty, and the first test fills them in only for the card that
// must show every field.
OnShelf<CatalogueMovie> movie(std::string title, std::string genre = "Drama",
                              bool available = true) {
    CatalogueMovie made;
    made.title = std::move(title);
    made.genre = std::move(genre);
    made.director = "James Cameron";
    made.year = 1997;
    made.price = 300;
    return {made, available};
}

TEST(MoviesPage, ShowsEachCardWithItsFieldsAndState) {
    OnShelf<CatalogueMovie> full = movie("Titanic");
    full.item.duration = "194 min";
    full.item.cast = "Kate Winslet";
    full.item.rating = "Todos los publicos";
    // The second film has an empty genre and is rented, which covers the left-out field and the
    // other state in one card.
    const MovieShelf shelf({full, movie("Alien", "", false)});
    // An empty query finds everything on the shelf.
    const std::string page = moviesPage(shelf, {}, shelf.find({}));
    EXPECT_TRUE(holds(page, "<p class=\"found\">2 peliculas</p>"));
    EXPECT_TRUE(holds(page,
                      "<h2 class=\"title\">Titanic</h2>\n<p class=\"state yes\">Disponible</p>\n"
                      "<dl><dt>Año</dt><dd>1997</dd><dt>Genero</dt><dd>Drama</dd>"
                      "<dt>Duracion</dt><dd>194 min</dd><dt>Director</dt><dd>James Cameron</dd>"
                      "<dt>Interpretes</dt><dd>Kate Winslet</dd>"
                      "<dt>Cal.Moral</dt><dd>Todos los publicos</dd>"
                      "<dt>Precio</dt><dd>300</dd></dl>"))
        << page;
    // An empty field is left out.
    EXPECT_TRUE(holds(page,
                      "<h2 class=\"title\">Alien</h2>\n<p class=\"state no\">Alquilada</p>\n"
                      "<dl><dt>Año</dt><dd>1997</dd><dt>Director</dt>"))
        << page;
    EXPECT_TRUE(holds(page, "<html lang=\"es\">"));
    EXPECT_TRUE(
        holds(page, "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"));
    EXPECT_FALSE(holds(page, "<script"));
}

TEST(MoviesPage, TheFormKeepsWhatWasAsked) {
    const MovieShelf shelf({movie("Titanic", "Drama"), movie("Alien", "Ciencia ficción")});
    // The genre is asked for in small letters although the shelf has "Drama": the search still
    // finds the film, and the form must mark the option as the shelf spells it.
    const CatalogueQuery query{
        .words = "tit", .genre = "drama", .year = 1997, .availableOnly = true};
    const std::string page = moviesPage(shelf, query, shelf.find(query));
    EXPECT_TRUE(holds(page,
                      "name=\"q\" maxlength=\"200\" placeholder=\"Titulo, director o "
                      "interpretes\" value=\"tit\""));
    // The genres come out sorted, not in the order in which the films were added.
    EXPECT_TRUE(holds(page,
                      "<option value=\"\">Todos</option><option value=\"Ciencia ficción\">"
                      "Ciencia ficción</option><option value=\"Drama\" selected>Drama"
                      "</option></select>"))
        << page;
    EXPECT_TRUE(holds(page, "name=\"year\" inputmode=\"numeric\" value=\"1997\""));
    EXPECT_TRUE(holds(page, "name=\"available\" value=\"1\" checked>"));
    EXPECT_TRUE(holds(page, "<p class=\"found\">1 pelicula</p>"));

    // A genre the list does not offer (asked for in a link) stays chosen.
    const CatalogueQuery other{.genre = "Western"};
    const std::string asked = moviesPage(shelf, other, shelf.find(other));
    EXPECT_TRUE(holds(asked, "<option value=\"Western\" selected>Western</option></select>"));
    // The count has three wordings: none, one in the singular, and a number with the plural.
    EXPECT_TRUE(holds(asked, "<p class=\"found\">Ninguna pelicula</p>"));
}

TEST(MoviesPage, LinksToTheNeighbouringPagesWithTheSameQuestion) {
    std::vector<OnShelf<CatalogueMovie>> movies;
    movies.reserve(120);
    // At 50 to a page, 120 films make pages of 50, 50 and 20, so page 2 has a neighbour on both
    // sides.
    for (int i = 0; i < 120; ++i)
        movies.push_back(movie("El año " + std::to_string(1000 + i)));
    const MovieShelf shelf(std::move(movies));
    const CatalogueQuery second{.words = "el año", .genre = "Drama", .page = 2};
    const std::string page = moviesPage(shelf, second, shelf.find(second));
    // The question is encoded twice over: for the address, where the space becomes a plus and ñ
    // its two UTF-8 bytes, and then for the attribute, where & becomes &amp;. The link to page 1
    // carries no page parameter.
    EXPECT_TRUE(holds(page,
                      "<a rel=\"prev\" href=\"/?q=el+a%C3%B1o&amp;genre=Drama\">Anterior</a>"
                      "<span>Pagina 2 de 3</span>"
                      "<a rel=\"next\" href=\"/?q=el+a%C3%B1o&amp;genre=Drama&amp;page=3\">"
                      "Siguiente</a>"))
        << page;
    const std::string first = moviesPage(shelf, {}, shelf.find({}));
    EXPECT_FALSE(holds(first, "rel=\"prev\""));
    EXPECT_TRUE(holds(first, "<a rel=\"next\" href=\"/?page=2\">Siguiente</a>"));
    const CatalogueQuery last{.page = 3};
    EXPECT_FALSE(holds(moviesPage(shelf, last, shelf.find(last)), "rel=\"next\""));
    // A page past the end leads back to the last one.
    const CatalogueQuery past{.page = 9};
    // The way back from page 9 goes to page 3, the last with films, and not to page 8.
    EXPECT_TRUE(holds(moviesPage(shelf, past, shelf.find(past)),
                      "<a rel=\"prev\" href=\"/?page=3\">Anterior</a><span>Pagina 9 de 3</span>"));
    // One page: no page links at all.
    const MovieShelf small({movie("Titanic")});
    EXPECT_FALSE(holds(moviesPage(small, {}, small.find({})), "class=\"pages\""));
}

TEST(GamesPage, ShowsNameConsolePriceAndState) {
    // The braces nest as the list of rows, then one row, then its item, with the state after the
    // item.
    const GameShelf shelf({{{"Sonic", "Mega Drive", 30}, false}});
    const std::string page = gamesPage({}, shelf.find({}));
    EXPECT_TRUE(holds(page,
                      "<h2 class=\"title\">Sonic</h2>\n<p class=\"state no\">Alquilado</p>\n"
                      "<dl><dt>Consola</dt><dd>Mega Drive</dd><dt>Precio</dt><dd>30</dd>"
                      "</dl>"));
    EXPECT_TRUE(holds(page, "<p class=\"found\">1 juego</p>"));
    EXPECT_TRUE(holds(page, "<a href=\"/games\" aria-current=\"page\">Juegos</a>"));
    // Genre belongs to films only, so the games form must not offer it.
    EXPECT_FALSE(holds(page, "name=\"genre\""));
    EXPECT_TRUE(holds(page, "<form method=\"get\" action=\"/games\""));
}

}  // namespace
}  // namespace merlanto
