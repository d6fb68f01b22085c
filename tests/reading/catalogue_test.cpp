/*
 * Checks the catalogue that customers search: shelves of movies and games that keep their items in
 * title or name order and answer a query with one page of results. Most tests build a shelf in
 * memory and look at word search, filters, paging and the genre list. The last ones write record
 * files first and read them back into shelves, which covers the conversion of text, rating and
 * status.
 */
#include "reading/catalogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/cp437.h"
#include "store/file_steps.h"
#include "support/record_builders.h"
#include "support/record_files.h"
#include "support/test_folder.h"

namespace merlanto {
namespace {

// Builds a shelf item directly, unlike test::movie, which makes a file record. Availability is
// kept beside the movie, not in it, and fields without a parameter, such as price and rating, keep
// their defaults.
OnShelf<CatalogueMovie> movie(std::string title, std::string director = "", std::string cast = "",
                              std::string genre = "Drama", std::int32_t year = 2000,
                              bool available = true) {
    CatalogueMovie made;
    made.title = std::move(title);
    made.director = std::move(director);
    made.cast = std::move(cast);
    made.genre = std::move(genre);
    made.year = year;
    return {made, available};
}

// Copies the titles in page order, so comparing the result also checks the sorting.
template <class Item>
std::vector<std::string> titles(const CataloguePage<Item>& page) {
    std::vector<std::string> found;
    for (const ShelfEntry<Item>& entry : page.items) {
        // The branch not taken is discarded at compile time, so a movie needs no name member and a
        // game no title.
        if constexpr (std::is_same_v<Item, CatalogueMovie>) {
            found.push_back(entry.item->title);
        } else {
            found.push_back(entry.item->name);
        }
    }
    return found;
}

// The movies are given out of order on purpose, with an accented first letter, a lower-case title
// and one genre spelled in two ways, the second with a double space.
MovieShelf smallShelf() {
    return MovieShelf({
        movie("Titanic", "James Cameron", "Leonardo DiCaprio, Kate Winslet", "Drama", 1997),
        movie("Ábrete de orejas", "Luis Pérez", "Ana Niño", "Comedia", 1990, false),
        movie("Alien", "Ridley Scott", "Sigourney Weaver", "Ciencia ficción", 1979),
        movie("El padrino", "Francis Ford Coppola", "Marlon Brando", "Drama", 1972),
        movie("aliens", "James Cameron", "Sigourney Weaver", "ciencia  FICCION", 1986, false),
    });
}

TEST(CatalogueShelf, KeepsItsItemsInTitleOrderWhateverTheCaseAndAccents) {
    // Plain byte order would put "aliens" after "Titanic" and "Ábrete" last. With case and accents
    // ignored, "Ábrete" comes before "Alien" because b precedes l.
    EXPECT_EQ(
        titles(smallShelf().find({})),
        (std::vector<std::string>{"Ábrete de orejas", "Alien", "aliens", "El padrino", "Titanic"}));
}

// A query with the titles it must find, in shelf order.
struct Search {
    CatalogueQuery query;
    std::vector<std::string> titles;
};

// GoogleTest calls this to show the parameter of a failing case; a dash stands for a query without
// a year.
void PrintTo(const Search& search, std::ostream* out) {
    const CatalogueQuery& query = search.query;
    *out << "q=\"" << query.words << "\" genre=\"" << query.genre
         << "\" year=" << (query.year ? std::to_string(*query.year) : "-")
         << " available=" << query.availableOnly;
}

class CatalogueSearch : public testing::TestWithParam<Search> {};

TEST_P(CatalogueSearch, FindsWhatACustomerMeans) {
    // The temporary shelf lives until the whole expression ends, so anything the page refers to in
    // it is still there while titles copies the strings.
    EXPECT_EQ(titles(smallShelf().find(GetParam().query)), GetParam().titles);
}

// The words of one query may match in different fields: "NINO perez" finds Niño in the cast and
// Pérez in the director. Text holding only separators has no words and so restricts nothing. A
// genre must match as a whole, which is why "Cien" finds nothing, but case, accents and repeated
// spaces do not count.
INSTANTIATE_TEST_SUITE_P(
    Queries, CatalogueSearch,
    testing::Values(
        // A word begins a word of the title, the director or the cast.
        Search{{.words = "alien"}, {"Alien", "aliens"}}, Search{{.words = "ALIENS"}, {"aliens"}},
        Search{{.words = "cameron"}, {"aliens", "Titanic"}},
        Search{{.words = "weaver"}, {"Alien", "aliens"}},
        Search{{.words = "abrete"}, {"Ábrete de orejas"}},
        Search{{.words = "niño"}, {"Ábrete de orejas"}},
        Search{{.words = "NINO perez"}, {"Ábrete de orejas"}},
        // Every word must be found, and in the middle of a word is not at its beginning.
        Search{{.words = "cameron winslet"}, {"Titanic"}}, Search{{.words = "cameron brando"}, {}},
        Search{{.words = "adrino"}, {}},
        Search{{.words = "  ,;  "},
               {"Ábrete de orejas", "Alien", "aliens", "El padrino", "Titanic"}},
        // Filters.
        Search{{.genre = "drama"}, {"El padrino", "Titanic"}},
        Search{{.genre = "Ciencia ficcion"}, {"Alien", "aliens"}}, Search{{.genre = "Cien"}, {}},
        Search{{.year = 1979}, {"Alien"}},
        Search{{.availableOnly = true}, {"Alien", "El padrino", "Titanic"}},
        Search{{.words = "cameron", .availableOnly = true}, {"Titanic"}},
        Search{{.words = "weaver", .genre = "ciencia ficción", .year = 1986}, {"aliens"}}));

TEST(CatalogueShelf, AnswersInPagesOfFifty) {
    std::vector<OnShelf<CatalogueMovie>> movies;
    for (int i = 0; i < 120; ++i) {
        const std::string number = std::to_string(i);
        // Padding to three digits makes text order equal number order: 7 becomes "007", where a
        // plain "7" would sort after "119".
        const std::string title = "Movie " + std::string(3 - number.size(), '0') + number;
        movies.push_back(movie(title, "", "", "Drama", 2000, i % 2 == 0));
    }
    const MovieShelf shelf(std::move(movies));
    const CataloguePage<CatalogueMovie> first = shelf.find({});
    EXPECT_EQ(first.total, 120);
    // 120 movies at 50 a page need two full pages and a third for the remaining 20.
    EXPECT_EQ(first.pages, 3);
    // ASSERT stops the test here on a wrong size, since front() on an empty vector is undefined.
    ASSERT_EQ(first.items.size(), 50u);
    EXPECT_EQ(first.items.front().item->title, "Movie 000");
    const CataloguePage<CatalogueMovie> third = shelf.find({.page = 3});
    EXPECT_EQ(third.page, 3);
    ASSERT_EQ(third.items.size(), 20u);
    EXPECT_EQ(third.items.front().item->title, "Movie 100");
    EXPECT_EQ(third.items.back().item->title, "Movie 119");
    // Past the last page: the totals, no items.
    const CataloguePage<CatalogueMovie> past = shelf.find({.page = 4});
    EXPECT_EQ(past.total, 120);
    EXPECT_TRUE(past.items.empty());
    // A filter counts what passes it on every page.
    const CataloguePage<CatalogueMovie> available = shelf.find({.availableOnly = true, .page = 2});
    EXPECT_EQ(available.total, 60);
    EXPECT_EQ(available.pages, 2);
    ASSERT_EQ(available.items.size(), 10u);
    // The even numbers are available, so page one takes 000 to 098 and page two holds the ten from
    // 100 to 118.
    EXPECT_EQ(available.items.front().item->title, "Movie 100");
    // Nothing found is one page with nothing on it.
    const CataloguePage<CatalogueMovie> none = shelf.find({.words = "zzz"});
    EXPECT_EQ(none.total, 0);
    // The page count never drops to 0 here, even when the total does.
    EXPECT_EQ(none.pages, 1);
}

TEST(CatalogueShelf, OffersTheMostCommonGenresInOrder) {
    std::vector<OnShelf<CatalogueMovie>> movies;
    for (int genre = 0; genre < 120; ++genre) {
        // Genre g is held by g + 1 movies: the 20 rarest are not offered.
        for (int n = 0; n <= genre; ++n)
            movies.push_back(movie("M", "", "", "Genre " + std::to_string(1000 + genre)));
    }
    movies.push_back(movie("N", "", "", ""));
    const MovieShelf shelf(std::move(movies));
    ASSERT_EQ(shelf.genres().size(), 100u);
    // Of 120 genres the 100 most common are kept. Genres 0 to 19, with 1 to 20 movies, drop out,
    // so the list starts at 1020; it is ordered by name, not by count.
    EXPECT_EQ(shelf.genres().front(), "Genre 1020");
    EXPECT_EQ(shelf.genres().back(), "Genre 1119");
    // "Ciencia ficción" and "ciencia  FICCION" are offered as one genre, in the spelling of Alien.
    EXPECT_EQ(smallShelf().genres(),
              (std::vector<std::string>{"Ciencia ficción", "Comedia", "Drama"}));
}

TEST(CatalogueShelf, GamesAreFoundByNameAndConsole) {
    const GameShelf shelf({{{"Tetris", "Game Boy", 25}, true},
                           {{"Sonic", "Mega Drive", 30}, false},
                           {{"Columns", "Mega Drive", 20}, true}});
    // Neither name contains "mega": both games are found through the console, "Mega Drive", and
    // come back in name order.
    EXPECT_EQ(titles(shelf.find({.words = "mega"})),
              (std::vector<std::string>{"Columns", "Sonic"}));
    EXPECT_EQ(titles(shelf.find({.words = "game"})), std::vector<std::string>{"Tetris"});
    EXPECT_EQ(titles(shelf.find({.words = "mega", .availableOnly = true})),
              std::vector<std::string>{"Columns"});
    EXPECT_TRUE(shelf.genres().empty());
}

TEST(CatalogueFiles, AreReadAsTheCounterWroteThem) {
    test::TestFolder folder;
    // The records are not in title order, so the reading must sort them. The director's literal is
    // split after \x01 because a hex escape takes in all the hex digits that follow, and the d of
    // "dro" would become part of it.
    test::writeRecords<MovieRecord>(
        MOVIES_FILE,
        {test::movie({.rating = 4,
                      .code = 7,
                      .year = 1997,
                      .renterCode = 0,
                      .price = 300,
                      .title = "Titanic"}),
         test::movie({.rating = 9,
                      .code = 8,
                      .renterCode = 15,
                      .returnDate = 20260310,
                      .director = "Pe\x01"
                                  "dro"_cp,
                      .title = "Año"_cp,
                      .genre = "Comedia",
                      .status = "Alquilada"}),
         test::movie({.rating = 1, .code = 9, .title = "Raro", .status = "alquilada"})});
    test::writeRecords<GameRecord>(
        GAMES_FILE, {test::game({.name = "Sonic", .price = 30, .status = "Alquilado"}),
                     test::game({.name = "Tetris", .status = "Alquilada"})});
    const MovieShelf movies = readMovieShelf();
    const std::vector<ShelfEntry<CatalogueMovie>> items = movies.find({}).items;
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].item->title, "Año");
    EXPECT_EQ(items[0].item->director, "Pe☺dro");  // a control byte shows as its glyph
    EXPECT_EQ(items[0].item->rating, "");          // outside 1 to 4
    EXPECT_FALSE(items[0].available);
    EXPECT_EQ(items[1].item->title, "Raro");
    // Only the exact status word means rented, as at the counter.
    EXPECT_TRUE(items[1].available);
    // The counter's card text for rating 1 starts with a space; the catalogue gives it without
    // one.
    EXPECT_EQ(items[1].item->rating, "No recomendada menores 7 a.");
    EXPECT_EQ(items[2].item->title, "Titanic");
    EXPECT_EQ(items[2].item->rating, "Todos los publicos");
    EXPECT_EQ(items[2].item->year, 1997);
    EXPECT_EQ(items[2].item->price, 300);
    EXPECT_TRUE(items[2].available);

    const GameShelf games = readGameShelf();
    const std::vector<ShelfEntry<CatalogueGame>> shelved = games.find({}).items;
    ASSERT_EQ(shelved.size(), 2u);
    EXPECT_FALSE(shelved[0].available);
    EXPECT_EQ(shelved[0].item->price, 30);
    EXPECT_TRUE(shelved[1].available);  // "Alquilada" is a movie's word, not a game's
}

// Nothing is written to the folder, and both reads must give an empty shelf instead of failing.
TEST(CatalogueFiles, AMissingFileIsAnEmptyShelf) {
    test::TestFolder folder;
    EXPECT_EQ(readMovieShelf().size(), 0u);
    EXPECT_EQ(readGameShelf().size(), 0u);
}

}  // namespace
}  // namespace merlanto
