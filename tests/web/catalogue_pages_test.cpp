/*
 * These tests build a small catalogue in memory, have it rendered as a web page and look for exact
 * pieces of HTML in the text that comes back. Items go into a shelf, the shelf into a view, and
 * the view answers the query before the page is made from both the query and its result. No server
 * or file takes part, so a failure points at the page or at the shelf's search. The expected
 * pieces are literal Spanish markup, so a change of wording, attribute order or spacing in the
 * page has to be made here too.
 */
#include "web/catalogue_pages.h"

#include <gtest/gtest.h>

#include "reading/catalogue.h"

#include <string>
#include <vector>

namespace merlanto {
namespace {

// An empty part is found in any page, so a check needs a non-empty piece to prove anything.
bool holds(const std::string& page, const std::string& part) {
    return page.find(part) != std::string::npos;
}

// Only title, genre and availability vary; the fixed values of the other fields reappear in the
// expected HTML, such as 300 for the price. Fields not set here stay empty.
CatalogueItem movie(std::string title, std::string genre = "Drama", bool available = true) {
    CatalogueItem made;
    // The fields are written by index, so the list needs its full size before the first
    // assignment.
    made.values.resize(MOVIE_FIELD_COUNT);
    made.values[fieldIndex(MovieField::title)] = std::move(title);
    made.values[fieldIndex(MovieField::genre)] = std::move(genre);
    made.values[fieldIndex(MovieField::director)] = "James Cameron";
    made.values[fieldIndex(MovieField::year)] = "1997";
    made.values[fieldIndex(MovieField::price)] = "300";
    made.values[fieldIndex(MovieField::code)] = "7";
    made.available = available;
    return made;
}

// One shelf as a view.
class ShelfView final : public CatalogueView {
  public:
    explicit ShelfView(CatalogueShelf shelf) : shelf_(std::move(shelf)) {}
    // The shelf never changes during a test, so one constant version will do.
    std::uint64_t version() const override { return 0; }
    // The kind is ignored because the view has a single shelf; a caller must ask for the kind that
    // shelf was built with.
    CataloguePage find(ItemKind, const CatalogueQuery& query) const override {
        return shelf_.find(query);
    }
    const std::vector<std::string>& choices(CatalogueChoice which) const override {
        return shelf_.choices(which);
    }

  private:
    CatalogueShelf shelf_;
};

// The same query goes to the search and to the page, so the form, the links and the list describe
// one question.
std::string pageOf(const ShelfView& view, ItemKind kind, const CatalogueQuery& query = {}) {
    return cataloguePage({}, view, kind, query, view.find(kind, query));
}

// The temporary view lives until the whole call has ended, and the page is returned as a string of
// its own, so nothing refers to the shelf afterwards.
std::string moviesPage(std::vector<CatalogueItem> movies, const CatalogueQuery& query = {}) {
    return pageOf(ShelfView(CatalogueShelf(ItemKind::movie, std::move(movies))), ItemKind::movie,
                  query);
}

TEST(MoviesPage, ShowsEachTitleInARowWithItsDetails) {
    CatalogueItem full = movie("Titanic");
    full.values[fieldIndex(MovieField::duration)] = "194 min";
    full.values[fieldIndex(MovieField::cast)] = "Kate Winslet";
    full.values[fieldIndex(MovieField::rating)] = "Apta para todos los públicos";
    // The second movie has no genre and is rented out, which covers the empty field and the other
    // state in the same page.
    const std::string page = moviesPage({full, movie("Alien", "", false)});
    EXPECT_TRUE(holds(page, "<p class=\"found\" role=\"status\">2 películas</p>"));
    // The title stands in the summary only and is not repeated in the list of details. The price
    // is joined to its sign by a no-break space, so an ordinary space in the page would fail here.
    EXPECT_TRUE(holds(page,
                      "<li class=\"item\"><details><summary><h2 class=\"title\">Titanic</h2>"
                      "<span class=\"meta\">1997 · Drama</span><span class=\"state yes\">"
                      "Disponible</span></summary>\n"
                      "<dl><dt>Año</dt><dd>1997</dd><dt>Género</dt><dd>Drama</dd>"
                      "<dt>Duración</dt><dd>194 min</dd><dt>Director</dt><dd>James Cameron</dd>"
                      "<dt>Intérpretes</dt><dd>Kate Winslet</dd>"
                      "<dt>Edad recomendada</dt><dd>Apta para todos los públicos</dd>"
                      "<dt>Precio</dt><dd>300\u00a0€</dd><dt>Código</dt><dd>7</dd></dl>"))
        << page;
    // An empty field is left out.
    EXPECT_TRUE(holds(page,
                      "<h2 class=\"title\">Alien</h2><span class=\"meta\">1997</span>"
                      "<span class=\"state no\">Alquilada</span></summary>\n"
                      "<dl><dt>Año</dt><dd>1997</dd><dt>Director</dt>"))
        << page;
    EXPECT_TRUE(holds(page, "<html lang=\"es\">"));
    EXPECT_TRUE(holds(page, "<title>Películas - Videoclub</title>"));
    EXPECT_TRUE(
        holds(page, "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"));
    // The tag is left open in the search so that a script with attributes is caught as well.
    EXPECT_FALSE(holds(page, "<script"));
}

TEST(MoviesPage, TheFormKeepsWhatWasAsked) {
    const std::vector<CatalogueItem> movies = {movie("Titanic", "Drama"),
                                               movie("Alien", "Ciencia ficción")};
    // The genre is asked for in lower case while the shelf holds "Drama", and "tit" is only the
    // start of a title: both must still find Titanic.
    const CatalogueQuery query{.words = "tit",
                               .genre = "drama",
                               .year = 1997,
                               .availableOnly = true,
                               .order = CatalogueOrder::newest};
    const std::string page = moviesPage(movies, query);
    EXPECT_TRUE(holds(page, "<title>Películas: tit - Videoclub</title>"));
    EXPECT_TRUE(holds(page,
                      "name=\"q\" maxlength=\"200\" placeholder=\"Título, director, "
                      "intérpretes, género o año\" value=\"tit\""));
    // Asked for, the filters are shown on a phone too.
    EXPECT_TRUE(holds(page, "<input type=\"checkbox\" id=\"more\" class=\"toggle\" checked>"));
    // Both genres are offered although only Titanic matches, so the choices come from the whole
    // shelf and not from the result. The selected option keeps the shelf's spelling, "Drama", not
    // the query's.
    EXPECT_TRUE(holds(page,
                      "<option value=\"\">Todos</option><option value=\"Ciencia ficción\">"
                      "Ciencia ficción</option><option value=\"Drama\" selected>Drama"
                      "</option></select>"))
        << page;
    EXPECT_TRUE(holds(page, "name=\"year\" inputmode=\"numeric\" value=\"1997\""));
    EXPECT_TRUE(holds(page, "<option value=\"newest\" selected>Más recientes</option>"));
    EXPECT_TRUE(holds(page, "name=\"available\" value=\"1\" checked>"));
    // The count has its own singular: 2 gives "películas", 1 gives "película", and 0 gives
    // "Ninguna película".
    EXPECT_TRUE(holds(page, "role=\"status\">1 película</p>"));
    // One shop: no list of shops.
    EXPECT_FALSE(holds(page, "name=\"shop\""));

    // A genre the list does not offer (asked for in a link) stays chosen.
    const std::string asked = moviesPage(movies, {.genre = "Western"});
    EXPECT_TRUE(holds(asked, "<option value=\"Western\" selected>Western</option></select>"));
    EXPECT_TRUE(holds(asked, "role=\"status\">Ninguna película</p>"));
    // Nothing asked for: the filters folded away on a phone.
    EXPECT_TRUE(holds(moviesPage(movies), "id=\"more\" class=\"toggle\">"));
}

TEST(MoviesPage, PagesAtTheTopAndAtTheFootWithTheSameQuestion) {
    std::vector<CatalogueItem> movies;
    movies.reserve(400);
    // The titles run from "El año 1000" to "El año 1399". With 400 movies on 8 pages, each page
    // holds 50.
    for (int i = 0; i < 400; ++i)
        movies.push_back(movie("El año " + std::to_string(1000 + i)));
    const std::string page = moviesPage(movies, {.words = "el año", .genre = "Drama", .page = 5});
    // Page 5 links to two neighbours on each side, 3, 4, 6 and 7, and to the ends, 1 and 8. Page 2
    // is the only gap and becomes the ellipsis; 8 follows 7 directly, so none is needed there. In
    // the addresses a space is "+", "ñ" is its two UTF-8 bytes, and "&" is escaped for the
    // attribute. The link to page 1 carries no page number.
    const std::string links =
        "<a rel=\"prev\" href=\"/?q=el+a%C3%B1o&amp;genre=Drama&amp;page=4\">Anterior</a>"
        "<a href=\"/?q=el+a%C3%B1o&amp;genre=Drama\" aria-label=\"Página 1\">1</a>"
        "<span aria-hidden=\"true\">…</span>"
        "<a href=\"/?q=el+a%C3%B1o&amp;genre=Drama&amp;page=3\" aria-label=\"Página 3\">3</a>"
        "<a href=\"/?q=el+a%C3%B1o&amp;genre=Drama&amp;page=4\" aria-label=\"Página 4\">4</a>"
        "<span aria-current=\"page\">Página 5 de 8</span>"
        "<a href=\"/?q=el+a%C3%B1o&amp;genre=Drama&amp;page=6\" aria-label=\"Página 6\">6</a>"
        "<a href=\"/?q=el+a%C3%B1o&amp;genre=Drama&amp;page=7\" aria-label=\"Página 7\">7</a>"
        "<a href=\"/?q=el+a%C3%B1o&amp;genre=Drama&amp;page=8\" aria-label=\"Página 8\">8</a>"
        "<a rel=\"next\" href=\"/?q=el+a%C3%B1o&amp;genre=Drama&amp;page=6\">Siguiente</a>"
        "</nav>";
    EXPECT_TRUE(holds(page, "<nav class=\"pages\" aria-label=\"Páginas, arriba\">" + links))
        << page;
    // The two bars differ only in their label, which lets a screen reader tell them apart.
    EXPECT_TRUE(holds(page, "<nav class=\"pages\" aria-label=\"Páginas, abajo\">" + links));
    EXPECT_TRUE(holds(page, "<title>Películas: el año, página 5 - Videoclub</title>"));
    const std::string first = moviesPage(movies);
    EXPECT_FALSE(holds(first, "rel=\"prev\""));
    // With nothing asked for, the page number is the only parameter in the link.
    EXPECT_TRUE(holds(first, "<a rel=\"next\" href=\"/?page=2\">Siguiente</a>"));
    EXPECT_FALSE(holds(moviesPage(movies, {.page = 8}), "rel=\"next\""));
    // A page past the end is the last one.
    EXPECT_TRUE(
        holds(moviesPage(movies, {.page = 99}), "<span aria-current=\"page\">Página 8 de 8"));
    // One page: no page links at all.
    EXPECT_FALSE(holds(moviesPage({movie("Titanic")}), "class=\"pages\""));
}

TEST(MoviesPage, AChainsTitleSaysWhereItIsInAndWhereItIsOut) {
    CatalogueItem titanic = movie("Titanic");
    // Two shops have the title in and one has it out, so both lists of the details are filled.
    titanic.shops = {{"Centro", true, "7"}, {"Norte", true, "12"}, {"Sur", false, "3"}};
    titanic.available = true;
    const ShelfView view(CatalogueShelf(ItemKind::movie, {titanic}));
    // Asking for Norte selects that shop in the form, yet the details must still name all three
    // shops.
    const std::string page = pageOf(view, ItemKind::movie, {.shop = "Norte"});
    EXPECT_TRUE(holds(page,
                      "<dt>Disponible en</dt><dd>Centro, Norte</dd>"
                      "<dt>Alquilada en</dt><dd>Sur</dd>"))
        << page;
    EXPECT_TRUE(holds(page,
                      "<select id=\"shop\" name=\"shop\"><option value=\"\">Todas</option>"
                      "<option value=\"Centro\">Centro</option><option value=\"Norte\" "
                      "selected>Norte</option><option value=\"Sur\">Sur</option></select>"))
        << page;
}

TEST(GamesPage, ShowsNameConsolePriceAndStateAndOffersTheConsoles) {
    CatalogueItem sonic;
    sonic.kind = ItemKind::game;
    // The values are in the order name, console, price, code, as the expected details show.
    // Availability is not set, and the page is expected to show the game as rented.
    sonic.values = {"Sonic", "Mega Drive", "30", "4"};
    const ShelfView view(CatalogueShelf(ItemKind::game, {sonic}));
    const std::string page = pageOf(view, ItemKind::game);
    EXPECT_TRUE(holds(page,
                      "<h2 class=\"title\">Sonic</h2><span class=\"meta\">Mega Drive</span>"
                      "<span class=\"state no\">Alquilado</span></summary>\n"
                      "<dl><dt>Consola</dt><dd>Mega Drive</dd><dt>Precio</dt><dd>30\u00a0€</dd>"
                      "<dt>Código</dt><dd>4</dd></dl>"))
        << page;
    EXPECT_TRUE(holds(page, "role=\"status\">1 juego</p>"));
    EXPECT_TRUE(holds(page, "<a href=\"/games\" aria-current=\"page\">Juegos</a>"));
    // Games have no genre field and no "newest" order, so neither may appear in their form.
    EXPECT_FALSE(holds(page, "name=\"genre\""));
    EXPECT_FALSE(holds(page, "value=\"newest\""));
    EXPECT_TRUE(holds(page,
                      "<select id=\"console\" name=\"console\"><option value=\"\">Todas"
                      "</option><option value=\"Mega Drive\">Mega Drive</option></select>"));
    // The form must lead back to the games, or a search from here would land on the movies.
    EXPECT_TRUE(holds(page, "<form method=\"get\" action=\"/games\""));
}

}  // namespace
}  // namespace merlanto
