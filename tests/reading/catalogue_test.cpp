/*
 * Tests the catalogue shelf, first on items made in memory and then on shelves read back from
 * record files. The small helpers build items and reduce a page to its titles, so that most checks
 * compare lists of strings. For the larger shelves, plainAnswer works a query out by brute force
 * and expectPlainPages holds the shelf to it page by page. The file tests write records, read a
 * shelf, change the records and read again with the earlier shelf passed in, checking which
 * segments are shared and that the answers are still right.
 */
#include "reading/catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "base/cp437.h"
#include "reading/search_words.h"
#include "store/file_steps.h"
#include "support/record_builders.h"
#include "support/record_files.h"
#include "support/test_folder.h"

namespace merlanto {
namespace {

// Builds an item directly, without a record or a file, so its text is UTF-8 as written here. The
// defaults let a test name just the fields it cares about. Inside this namespace a plain movie()
// is this helper, while test::movie() makes a record for a file.
CatalogueItem movie(std::string title, std::string director = "", std::string cast = "",
                    std::string genre = "Drama", std::int32_t year = 2000, bool available = true) {
    CatalogueItem made;
    // Sized in full before the assignments below, which index into it. Fields not set here, such
    // as the code and the rating, stay empty strings.
    made.values.resize(MOVIE_FIELD_COUNT);
    made.values[fieldIndex(MovieField::title)] = std::move(title);
    made.values[fieldIndex(MovieField::director)] = std::move(director);
    made.values[fieldIndex(MovieField::cast)] = std::move(cast);
    made.values[fieldIndex(MovieField::genre)] = std::move(genre);
    made.values[fieldIndex(MovieField::year)] = std::to_string(year);
    made.available = available;
    return made;
}

CatalogueItem game(std::string name, std::string console, bool available) {
    CatalogueItem made;
    made.kind = ItemKind::game;
    // Given by position, so the order must stay that of the game fields: the name first, where
    // titles() looks for it, and the console second, which the console filter and the word search
    // rely on.
    made.values = {std::move(name), std::move(console), "25", "1"};
    made.available = available;
    return made;
}

// Reads the first value of each item, which is the title of a movie and the name of a game, so the
// same helper serves both kinds. The page's order is kept, which makes each comparison a check of
// the ranking too.
std::vector<std::string> titles(const CataloguePage& page) {
    std::vector<std::string> found;
    for (const CatalogueItem& item : page.items)
        found.push_back(item.values.front());
    return found;
}

// Five movies given out of title order, with capitals, accents and a doubled blank in one genre,
// so that a search that compared raw bytes would go wrong. "Ábrete de orejas" and "aliens" are out
// and the other three are in.
CatalogueShelf smallShelf() {
    return CatalogueShelf(
        ItemKind::movie,
        {
            movie("Titanic", "James Cameron", "Leonardo DiCaprio, Kate Winslet", "Drama", 1997),
            movie("Ábrete de orejas", "Luis Pérez", "Ana Niño", "Comedia", 1990, false),
            movie("Alien", "Ridley Scott", "Sigourney Weaver", "Ciencia ficción", 1979),
            movie("El padrino", "Francis Ford Coppola", "Marlon Brando", "Drama", 1972),
            movie("aliens", "James Cameron", "Sigourney Weaver", "ciencia  FICCION", 1986, false),
        });
}

// By raw bytes "Ábrete" would come after "Titanic" and "aliens" after "El padrino". Folded,
// "abrete" comes before "alien", and "alien" before "aliens" because it is the shorter of two
// texts that begin alike.
TEST(CatalogueShelf, KeepsItsItemsInTitleOrderWhateverTheCaseAndAccents) {
    EXPECT_EQ(
        titles(smallShelf().find({})),
        (std::vector<std::string>{"Ábrete de orejas", "Alien", "aliens", "El padrino", "Titanic"}));
}

// One case of the table below: a query and the titles it must find, in the order they must come.
struct Search {
    CatalogueQuery query;
    std::vector<std::string> titles;
};

// GoogleTest finds this function by the type of its argument and uses it to name a failing case.
// It has to stay in the namespace of Search, or the parameter would be printed as raw bytes. A
// query without a year shows "-".
void PrintTo(const Search& search, std::ostream* out) {
    const CatalogueQuery& query = search.query;
    *out << "q=\"" << query.words << "\" genre=\"" << query.genre
         << "\" year=" << (query.year ? std::to_string(*query.year) : "-")
         << " available=" << query.availableOnly;
}

// Takes its cases from the table below; each one runs as a test of its own.
class CatalogueSearch : public testing::TestWithParam<Search> {};

TEST_P(CatalogueSearch, FindsWhatACustomerMeans) {
    EXPECT_EQ(titles(smallShelf().find(GetParam().query)), GetParam().titles);
}

// No query here names an order, so the expected titles stand in title order. The words of one
// query may be met by different fields: "cameron winslet" finds Titanic through its director and
// its cast. A genre filter must match the whole genre, so "Cien" finds nothing, yet "Ciencia
// ficcion" also matches "ciencia  FICCION" with its two blanks.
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

// The year is searched as text, by its beginning: "19" begins all five years, from 1972 to 1997.
// In "1997 drama" the year leaves out El padrino, which is a drama too, but of 1972.
TEST(CatalogueShelf, AlsoFindsTheGenreAndTheYearAmongTheWords) {
    EXPECT_EQ(titles(smallShelf().find({.words = "ficcion"})),
              (std::vector<std::string>{"Alien", "aliens"}));
    EXPECT_EQ(titles(smallShelf().find({.words = "1997 drama"})),
              std::vector<std::string>{"Titanic"});
    EXPECT_EQ(
        titles(smallShelf().find({.words = "19"})),
        (std::vector<std::string>{"Ábrete de orejas", "Alien", "aliens", "El padrino", "Titanic"}));
}

TEST(CatalogueShelf, AnswersInPagesOfFifty) {
    std::vector<CatalogueItem> movies;
    for (int i = 0; i < 120; ++i) {
        const std::string number = std::to_string(i);
        // Pads the number with zeros to three digits, 7 becoming "007", so that title order is
        // number order and the tests below can tell which movie opens a page.
        const std::string title = "Movie " + std::string(3 - number.size(), '0') + number;
        // The even numbers are in, which makes 60 of the 120.
        movies.push_back(movie(title, "", "", "Drama", 2000, i % 2 == 0));
    }
    const CatalogueShelf shelf(ItemKind::movie, std::move(movies));
    const CataloguePage first = shelf.find({});
    // 120 movies fill two pages of 50 and leave 20 for a third, which therefore runs from number
    // 100 to 119.
    EXPECT_EQ(first.total, 120);
    EXPECT_EQ(first.pages, 3);
    // An ASSERT, since front() on an empty list in the next line would be undefined behaviour.
    ASSERT_EQ(first.items.size(), 50u);
    EXPECT_EQ(first.items.front().value(MovieField::title), "Movie 000");
    const CataloguePage third = shelf.find({.page = 3});
    EXPECT_EQ(third.page, 3);
    ASSERT_EQ(third.items.size(), 20u);
    EXPECT_EQ(third.items.front().value(MovieField::title), "Movie 100");
    EXPECT_EQ(third.items.back().value(MovieField::title), "Movie 119");
    // Past the last page: the last page.
    const CataloguePage past = shelf.find({.page = 4});
    EXPECT_EQ(past.total, 120);
    EXPECT_EQ(past.page, 3);
    EXPECT_EQ(titles(past), titles(third));
    // A filter counts what passes it on every page.
    const CataloguePage available = shelf.find({.availableOnly = true, .page = 2});
    // The 60 movies that are in make one full page and one of 10. The second page begins with the
    // 51st even number, which is 100.
    EXPECT_EQ(available.total, 60);
    EXPECT_EQ(available.pages, 2);
    ASSERT_EQ(available.items.size(), 10u);
    EXPECT_EQ(available.items.front().value(MovieField::title), "Movie 100");
    // Nothing found is one page with nothing on it.
    const CataloguePage none = shelf.find({.words = "zzz", .page = 7});
    // An empty answer still has a page 1, and the page 7 asked for is brought back to it, so a
    // caller never gets a page number of 0 or one beyond the count.
    EXPECT_EQ(none.total, 0);
    EXPECT_EQ(none.pages, 1);
    EXPECT_EQ(none.page, 1);
    EXPECT_TRUE(none.items.empty());
}

// By year the shelf runs 1997, 1990, 1986, 1979, 1972. With the available ones first, each of the
// two groups keeps title order within itself: three movies that are in, then "Ábrete de orejas"
// and "aliens".
TEST(CatalogueShelf, SortsByTitleByYearOrWhatIsInFirst) {
    const CatalogueShelf shelf = smallShelf();
    EXPECT_EQ(
        titles(shelf.find({.order = CatalogueOrder::newest})),
        (std::vector<std::string>{"Titanic", "Ábrete de orejas", "aliens", "Alien", "El padrino"}));
    EXPECT_EQ(
        titles(shelf.find({.order = CatalogueOrder::availableFirst})),
        (std::vector<std::string>{"Alien", "El padrino", "Titanic", "Ábrete de orejas", "aliens"}));
    EXPECT_EQ(titles(shelf.find({.words = "weaver", .order = CatalogueOrder::availableFirst})),
              (std::vector<std::string>{"Alien", "aliens"}));
}

TEST(CatalogueShelf, OffersTheMostCommonGenresInOrder) {
    std::vector<CatalogueItem> movies;
    // Numbering the genres from 1000 gives each name four digits, so order by text and order by
    // number agree.
    for (int genre = 0; genre < 120; ++genre) {
        // Genre g is held by g + 1 movies: the 20 rarest are not offered.
        for (int n = 0; n <= genre; ++n)
            movies.push_back(movie("M", "", "", "Genre " + std::to_string(1000 + genre)));
    }
    movies.push_back(movie("N", "", "", ""));
    const CatalogueShelf shelf(ItemKind::movie, std::move(movies));
    const std::vector<std::string>& genres = shelf.choices(CatalogueChoice::genres);
    // The limit is 100 choices. How common a genre is decides whether it is offered, not where it
    // stands: the list runs by name from 1020, held by 21 movies, to 1119, held by 120.
    ASSERT_EQ(genres.size(), 100u);
    EXPECT_EQ(genres.front(), "Genre 1020");
    EXPECT_EQ(genres.back(), "Genre 1119");
    // "Ciencia ficción" and "ciencia  FICCION" fold to the same text and give one choice, spelled
    // as Alien has it. Comedia, with a single movie, stands before Drama with two, as the order is
    // by name.
    EXPECT_EQ(smallShelf().choices(CatalogueChoice::genres),
              (std::vector<std::string>{"Ciencia ficción", "Comedia", "Drama"}));
}

// Words look in the console as well as the name, so "game" finds Tetris through "Game Boy".
TEST(CatalogueShelf, GamesAreFoundByNameAndConsole) {
    const CatalogueShelf shelf(
        ItemKind::game, {game("Tetris", "Game Boy", true), game("Sonic", "Mega Drive", false),
                         game("Columns", "Mega Drive", true)});
    EXPECT_EQ(titles(shelf.find({.words = "mega"})),
              (std::vector<std::string>{"Columns", "Sonic"}));
    EXPECT_EQ(titles(shelf.find({.words = "game"})), std::vector<std::string>{"Tetris"});
    EXPECT_EQ(titles(shelf.find({.words = "mega", .availableOnly = true})),
              std::vector<std::string>{"Columns"});
    EXPECT_EQ(titles(shelf.find({.console = "mega drive"})),
              (std::vector<std::string>{"Columns", "Sonic"}));
    // The console filter compares the whole folded name, unlike a word of the search, for which
    // "mega" was enough above.
    EXPECT_EQ(titles(shelf.find({.console = "mega"})), std::vector<std::string>{});
    EXPECT_EQ(shelf.choices(CatalogueChoice::consoles),
              (std::vector<std::string>{"Game Boy", "Mega Drive"}));
    // A list of choices that does not apply to the kind is empty rather than an error.
    EXPECT_TRUE(shelf.choices(CatalogueChoice::genres).empty());
}

TEST(CatalogueShelf, AChainsItemIsFoundByItsShopsAndWhereItIsIn) {
    CatalogueItem titanic = movie("Titanic");
    // Each copy names its shop and says whether it is in there. The item's own availability is set
    // by hand to agree with its copies: in when at least one shop has it in.
    titanic.shops = {{"Centro", true, "7"}, {"Norte", false, "12"}};
    titanic.available = true;
    CatalogueItem alien = movie("Alien");
    alien.shops = {{"Norte", true, "3"}};
    alien.available = true;
    const CatalogueShelf shelf(ItemKind::movie, {titanic, alien});
    EXPECT_EQ(shelf.choices(CatalogueChoice::shops), (std::vector<std::string>{"Centro", "Norte"}));
    // The shop filter ignores case, and an item passes it by having a copy at that shop, whether
    // in or out.
    EXPECT_EQ(titles(shelf.find({.shop = "norte"})),
              (std::vector<std::string>{"Alien", "Titanic"}));
    // Together with a shop, availableOnly judges that shop's copy. Titanic is in at Centro but out
    // at Norte, so it is left out here.
    EXPECT_EQ(titles(shelf.find({.shop = "Norte", .availableOnly = true})),
              std::vector<std::string>{"Alien"});
    EXPECT_EQ(titles(shelf.find({.shop = "Centro"})), std::vector<std::string>{"Titanic"});
    // In at the shop asked for: Titanic is out at Norte, though in at Centro.
    const CataloguePage norte = shelf.find({.shop = "Norte"});
    ASSERT_EQ(norte.items.size(), 2u);
    EXPECT_FALSE(norte.items[1].available);
    // Asking for one shop changes the availability shown but leaves the item's list of copies
    // whole, so the other shops can still be shown.
    EXPECT_EQ(norte.items[1].shops, titanic.shops);
    EXPECT_TRUE(shelf.find({.words = "titanic"}).items.at(0).available);
}

// A shelf cut into many small segments answers as one searched plainly: the same items, in the
// same order, on every page, for each order and filter.
TEST(CatalogueShelf, ManySegmentsAnswerAsOne) {
    const std::vector<std::string> words = {"rojo", "roble", "azul", "año", "Ánimo", "mar"};
    std::vector<CatalogueItem> items;
    // The title depends on i modulo 6 and modulo 37, so it comes round again every 222 items:
    // "rojo rojo 0" is items 0, 222, 444 and 666. Of these 0 and 444 are out, and the others in,
    // so a wrong order among equal titles can show in the availability.
    for (int i = 0; i < 700; ++i) {
        const std::string title = words[static_cast<std::size_t>(i * 7 % 6)] + " " +
                                  words[static_cast<std::size_t>(i * 5 % 6)] + " " +
                                  std::to_string(i % 37);
        items.push_back(movie(title, "Dir " + words[static_cast<std::size_t>(i % 6)], "",
                              i % 3 == 0 ? "Drama" : "Comedia", 1990 + i % 11, i % 4 != 0));
    }
    const CatalogueShelf one(ItemKind::movie, items);
    const CatalogueShelf cut(ItemKind::movie, items, 64);
    // 700 items at 64 to a segment fill ten segments and leave 60 items for an eleventh, so a
    // segment that is not full takes part too.
    ASSERT_EQ(cut.segments().size(), 11u);
    for (const CatalogueQuery& asked :
         {CatalogueQuery{}, CatalogueQuery{.words = "ro"}, CatalogueQuery{.words = "r azul"},
          CatalogueQuery{.words = "1"}, CatalogueQuery{.words = "animo", .availableOnly = true},
          CatalogueQuery{.genre = "drama", .year = 1995},
          CatalogueQuery{.words = "dir", .order = CatalogueOrder::availableFirst},
          CatalogueQuery{.words = "mar", .order = CatalogueOrder::newest},
          CatalogueQuery{.order = CatalogueOrder::newest}, CatalogueQuery{.words = "zzz"}}) {
        // The number of pages comes from the shelf with the default segment size. The total is
        // compared on each page, so a cut shelf with more or fewer matches fails as well.
        const std::int64_t pages = one.find(asked).pages;
        for (std::int64_t number = 1; number <= pages; ++number) {
            CatalogueQuery query = asked;
            query.page = number;
            const CataloguePage expected = one.find(query);
            const CataloguePage got = cut.find(query);
            ASSERT_EQ(got.total, expected.total) << asked.words;
            ASSERT_EQ(titles(got), titles(expected)) << asked.words << " page " << number;
            for (std::size_t i = 0; i < got.items.size(); ++i)
                ASSERT_EQ(got.items[i].available, expected.items[i].available);
        }
    }
    // The plain search itself, for one of them.
    std::vector<std::string> available;
    // Searching for "mar" anywhere in the title is enough here. No other word of the list contains
    // it, and a director "Dir mar" occurs just where the title begins with "mar" as well, so the
    // director adds no matches.
    for (const CatalogueItem& item : items) {
        if (item.available && item.values[0].find("mar") != std::string::npos) {
            available.push_back(item.values[0]);
        }
    }
    EXPECT_EQ(cut.find({.words = "mar", .availableOnly = true}).total,
              static_cast<std::int64_t>(available.size()));
}

// What a plain search of every item answers, ranked by a plain sort in the order asked for: the
// items' numbers, each with whether it is in (at the shop asked for, when one is).
std::vector<std::pair<std::size_t, bool>> plainAnswer(const std::vector<CatalogueItem>& items,
                                                      const CatalogueQuery& query) {
    // The query's words and the item's words go through the same searchWords, and genre and shop
    // through the same foldedText, so both sides are compared in the same form. An empty genre or
    // shop stays empty and means no filter.
    const std::vector<std::string> wanted = searchWords(query.words);
    const std::string genre = foldedText(query.genre);
    const std::string shop = foldedText(query.shop);
    // Keeps the sort keys next to the item's number, so that the title is folded and the year
    // converted once per match and not in each comparison.
    struct Found {
        std::size_t item;
        bool in;
        std::string title;
        int year;
    };
    std::vector<Found> found;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const CatalogueItem& item = items[i];
        std::vector<std::string> words;
        for (const MovieField field : {MovieField::title, MovieField::year, MovieField::genre,
                                       MovieField::director, MovieField::cast}) {
            for (std::string& word : searchWords(item.value(field)))
                words.push_back(std::move(word));
        }
        // Each wanted word must begin some word of the item, and different words may be met by
        // different fields. With no words wanted, all_of is true and the item passes.
        const bool hasWords = std::all_of(wanted.begin(), wanted.end(), [&](const auto& w) {
            return std::any_of(words.begin(), words.end(),
                               [&](const std::string& word) { return word.starts_with(w); });
        });
        if (!hasWords) continue;
        if (!genre.empty() && foldedText(item.value(MovieField::genre)) != genre) continue;
        if (query.year && item.value(MovieField::year) != std::to_string(*query.year)) continue;
        // The item's own availability counts unless a shop is asked for; then that shop's copy
        // decides, and an item without a copy there is dropped. This has to come before the
        // availableOnly test, which uses the result.
        bool in = item.available;
        if (!shop.empty()) {
            const auto copy =
                std::find_if(item.shops.begin(), item.shops.end(),
                             [&](const ShopCopy& c) { return foldedText(c.shop) == shop; });
            if (copy == item.shops.end()) continue;
            in = copy->available;
        }
        if (query.availableOnly && !in) continue;
        // stoi throws on text that is not a number, so items given to this function need a year.
        // The item's position goes along because titles may repeat.
        found.push_back({i, in, foldedText(item.value(MovieField::title)),
                         std::stoi(item.value(MovieField::year))});
    }
    // The sort is stable and the matches were gathered in item order, so items alike in each key
    // keep their order in the list. The shelf is held to the same rule for ties.
    std::stable_sort(found.begin(), found.end(), [&](const Found& a, const Found& b) {
        switch (query.order) {
            case CatalogueOrder::newest:
                // The later year goes first. Equal years leave the switch and are ranked by title,
                // as equal availability is in the next case.
                if (a.year != b.year) return a.year > b.year;
                break;
            case CatalogueOrder::availableFirst:
                if (a.in != b.in) return a.in;
                break;
            case CatalogueOrder::title:
                break;
        }
        return a.title < b.title;
    });
    std::vector<std::pair<std::size_t, bool>> answer;
    answer.reserve(found.size());
    for (const Found& one : found)
        answer.emplace_back(one.item, one.in);
    return answer;
}

// Every page of the shelf's answer, each past the last too, against the plain answer's.
void expectPlainPages(const CatalogueShelf& shelf, const std::vector<CatalogueItem>& items,
                      const CatalogueQuery& asked) {
    const std::vector<std::pair<std::size_t, bool>> expected = plainAnswer(items, asked);
    // Rounds up, and gives an empty answer one page. With 50 to a page, 60 matches give (60 + 49)
    // / 50 = 2 pages, while 0 matches give 0, which max raises to 1.
    const auto pages = std::max<std::int64_t>(
        1, (static_cast<std::int64_t>(expected.size()) + CATALOGUE_PAGE_SIZE - 1) /
               CATALOGUE_PAGE_SIZE);
    // Goes one number beyond the last page, for which the shelf must answer with the last page
    // again.
    for (std::int64_t number = 1; number <= pages + 1; ++number) {
        CatalogueQuery query = asked;
        query.page = number;
        const CataloguePage got = shelf.find(query);
        // A failed ASSERT leaves this function but not the test that called it, which goes on with
        // its next query. The callers' SCOPED_TRACE tells which query it was.
        ASSERT_EQ(got.total, static_cast<std::int64_t>(expected.size()));
        ASSERT_EQ(got.page, std::min(number, pages));
        // Counted from the page the shelf says it gave, not the one asked for, so that the request
        // past the end is compared with the last page.
        const std::size_t from = static_cast<std::size_t>((got.page - 1) * CATALOGUE_PAGE_SIZE);
        const std::size_t to =
            std::min(expected.size(), from + static_cast<std::size_t>(CATALOGUE_PAGE_SIZE));
        std::vector<std::pair<std::string, bool>> wantedItems;
        for (std::size_t i = from; i < to; ++i) {
            // Items are told apart by code because many titles are equal. Lists passed in must
            // therefore give each item a code of its own.
            wantedItems.emplace_back(items[expected[i].first].value(MovieField::code),
                                     expected[i].second);
        }
        std::vector<std::pair<std::string, bool>> gotItems;
        for (const CatalogueItem& item : got.items)
            gotItems.emplace_back(item.value(MovieField::code), item.available);
        ASSERT_EQ(gotItems, wantedItems) << "page " << number;
    }
}

// A shelf of many small segments, with many titles and years alike, and a chain's shops.
std::vector<CatalogueItem> varied(bool withShops, int latest) {
    // "mar" and "MAR" are equal once folded, so titles that differ in bytes still tie.
    const std::vector<std::string> words = {"rojo", "Roble", "azul", "Año", "ánimo", "mar", "MAR"};
    std::vector<CatalogueItem> items;
    for (int i = 0; i < 900; ++i) {
        const auto at = [&](int n) { return words[static_cast<std::size_t>(n % 7)]; };
        // Titles alike in more than their first sixteen letters, too.
        std::string title = i % 4 == 1 ? "La larga noche de " : "";
        // Item 1 becomes "La larga noche de Año rojo". The opening alone is 18 characters long, so
        // such titles can only be told apart by what comes after it.
        title.append(at(i * 3)).append(" ").append(at(i / 7));
        if (i % 5 == 0) title.append(" ").append(std::to_string(i % 23));
        if (i % 97 == 3) title += " único";
        // Each 41st item, beginning with 0, takes the year passed in. The others spread over the
        // thirteen years from 1990 to 2002, so many share a year.
        const int year = i % 41 == 0 ? latest : 1990 + (i * 7) % 13;
        CatalogueItem item = movie(title, "Dir " + at(i / 3), i % 11 == 0 ? "Ana Mar" : "",
                                   i % 3 == 0 ? "Drama" : "Comedia", year, i % 4 != 0);
        item.values[fieldIndex(MovieField::code)] = std::to_string(i);
        if (withShops) {
            for (const char* shop : {"Centro", "Norte", "Sur"}) {
                // The length of the shop's name, 6, 5 or 3, shifts the pattern. When i is a
                // multiple of 3 the item is at Norte alone, with remainder 1 at Centro and Sur,
                // and with remainder 2 at all three, so no item is without a shop.
                const int n = static_cast<int>(std::string_view(shop).size());
                if ((i + n) % 3 != 0) item.shops.push_back({shop, (i + n) % 5 != 0, "1"});
            }
            // Replaces the availability given above by the one that follows from the copies. Item
            // 0 is held by Norte alone and is out there, so the whole item is out.
            item.available = std::any_of(item.shops.begin(), item.shops.end(),
                                         [](const ShopCopy& copy) { return copy.available; });
        }
        items.push_back(std::move(item));
    }
    return items;
}

// Each order ranks an answer as a plain sort of its items does: on every page, in segments,
// with filters, in at a shop, with years and titles alike, and with years far apart.
TEST(CatalogueShelf, EachOrderRanksAsAPlainSortOfEveryItem) {
    // The questions range from every item to none, by way of a rare word: "único" stands in ten of
    // the 900 titles. "azul 19" can be met by a year or by the number 19 in a title.
    const std::vector<CatalogueQuery> questions = {
        {},
        {.words = "ro"},
        {.words = "mar"},
        {.words = "azul 19"},
        {.words = "unico"},
        {.words = "ana", .availableOnly = true},
        {.words = "zzz"},
        {.genre = "drama"},
        {.year = 1995},
        {.words = "r", .genre = "comedia", .availableOnly = true},
        {.availableOnly = true},
        {.shop = "norte"},
        {.words = "a", .shop = "Sur", .availableOnly = true},
    };
    for (const bool withShops : {false, true}) {
        // 2001 lies among the other years. One thousand million lies far beyond them, so a ranking
        // that counted on the years being close together would fail.
        for (const int latest : {2001, 1'000'000'000}) {
            const std::vector<CatalogueItem> items = varied(withShops, latest);
            const CatalogueShelf shelf(ItemKind::movie, items, 64);
            // 900 items at 64 to a segment fill fourteen and leave four items for a fifteenth.
            ASSERT_EQ(shelf.segments().size(), 15u);
            for (const CatalogueQuery& question : questions) {
                // Without shops no item has a copy that such a question could match.
                if (!question.shop.empty() && !withShops) continue;
                for (const CatalogueOrder order : {CatalogueOrder::title, CatalogueOrder::newest,
                                                   CatalogueOrder::availableFirst}) {
                    CatalogueQuery query = question;
                    query.order = order;
                    SCOPED_TRACE(testing::Message()
                                 << "q=" << query.words << " genre=" << query.genre
                                 << " shop=" << query.shop << " available=" << query.availableOnly
                                 << " order=" << static_cast<int>(order) << " latest=" << latest);
                    expectPlainPages(shelf, items, query);
                }
            }
        }
    }
}

TEST(CatalogueFiles, AreReadAsTheCounterWroteThem) {
    test::TestFolder folder;
    // The director's text is written in two pieces because a hexadecimal escape takes as many
    // digits as follow: the "d" of "dro" would otherwise become part of \x01.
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
        GAMES_FILE, {test::game({.name = "Sonic", .code = 4, .price = 30, .status = "Alquilado"}),
                     test::game({.name = "Tetris", .status = "Alquilada"})});
    const CatalogueShelf movies = readShelf(ItemKind::movie);
    const std::vector<CatalogueItem> items = movies.find({}).items;
    ASSERT_EQ(items.size(), 3u);
    // The file holds the title in code page 437 and the shelf gives it as UTF-8. "Año" comes
    // first, since folding the ñ puts it before "Raro".
    EXPECT_EQ(items[0].value(MovieField::title), "Año");
    EXPECT_EQ(items[0].value(MovieField::director), "Pe☺dro");  // a control byte: its glyph
    EXPECT_EQ(items[0].value(MovieField::rating), "");          // outside 1 to 4
    EXPECT_EQ(items[0].value(MovieField::code), "8");
    EXPECT_FALSE(items[0].available);
    EXPECT_EQ(items[1].value(MovieField::title), "Raro");
    // Only the exact status word means rented, as at the counter.
    EXPECT_TRUE(items[1].available);
    EXPECT_EQ(items[1].value(MovieField::rating), "No recomendada para menores de 7 años");
    EXPECT_EQ(items[2].value(MovieField::title), "Titanic");
    EXPECT_EQ(items[2].value(MovieField::rating), "Apta para todos los públicos");
    EXPECT_EQ(items[2].value(MovieField::year), "1997");
    EXPECT_EQ(items[2].value(MovieField::price), "300");
    EXPECT_TRUE(items[2].available);
    // Items read from one shop's own files carry no list of copies.
    for (const CatalogueItem& item : items)
        EXPECT_TRUE(item.shops.empty());

    const CatalogueShelf games = readShelf(ItemKind::game);
    const std::vector<CatalogueItem> shelved = games.find({}).items;
    ASSERT_EQ(shelved.size(), 2u);
    EXPECT_FALSE(shelved[0].available);
    EXPECT_EQ(shelved[0].value(GameField::price), "30");
    EXPECT_EQ(shelved[0].value(GameField::code), "4");
    EXPECT_TRUE(shelved[1].available);  // "Alquilada" is a movie's word, not a game's
}

// Every shown field takes part in the change key: a change of any one of them is a new shelf,
// not the shelf before with a new availability.
TEST(CatalogueFiles, AChangeOfAnyShownFieldIsReadAnew) {
    test::TestFolder folder;
    // Gives a value to each field the catalogue shows, so that every change below replaces one
    // real value by another.
    const MovieRecord original = test::movie({.rating = 2,
                                              .code = 7,
                                              .year = 1997,
                                              .price = 300,
                                              .cast = "Kate",
                                              .director = "James",
                                              .duration = "194 min",
                                              .title = "Titanic",
                                              .genre = "Drama"});
    test::writeRecords<MovieRecord>(MOVIES_FILE, {original});
    const CatalogueShelf before = readShelf(ItemKind::movie);
    const CatalogueItem shown = before.find({}).items.at(0);
    // The field number is cast to MovieField, which needs the fields to be numbered from 0 without
    // gaps. A field missing from the switch would leave the record as it was, and the check at the
    // end of the loop would fail for it.
    for (std::size_t f = 0; f < MOVIE_FIELD_COUNT; ++f) {
        MovieRecord changed = original;
        switch (static_cast<MovieField>(f)) {
            case MovieField::title:
                changed.title.assign("Titanic 2");
                break;
            case MovieField::year:
                changed.year = 1998;
                break;
            case MovieField::genre:
                changed.genre.assign("Comedia");
                break;
            case MovieField::duration:
                changed.duration.assign("195 min");
                break;
            case MovieField::director:
                changed.director.assign("Jim");
                break;
            case MovieField::cast:
                changed.cast.assign("Leo");
                break;
            case MovieField::rating:
                changed.rating = 3;
                break;
            case MovieField::price:
                changed.price = 301;
                break;
            case MovieField::code:
                changed.code = 8;
                break;
        }
        // Each pass starts again from the original record, so the file differs from the first
        // shelf in one field alone.
        test::writeRecords<MovieRecord>(MOVIES_FILE, {changed});
        // The first shelf is passed in so that its segments may be reused. If a field were left
        // out of the comparison with the records, its old value would come back here.
        const CatalogueItem read = readShelf(ItemKind::movie, &before).find({}).items.at(0);
        EXPECT_NE(read.values[f], shown.values[f]) << fieldsOf(ItemKind::movie)[f].name;
    }
}

// A change reads again only the segments whose records show otherwise.
TEST(CatalogueFiles, OnlyTheSegmentsOfChangedRecordsAreBuiltAgain) {
    test::TestFolder folder;
    std::vector<MovieRecord> records;
    records.reserve(10);
    for (int i = 0; i < 10; ++i)
        records.push_back(test::movie({.code = i, .title = "Movie " + std::to_string(i)}));
    test::writeRecords<MovieRecord>(MOVIES_FILE, records);
    const CatalogueShelf first = readShelf(ItemKind::movie, nullptr, 4);
    // Ten records at four to a segment: 0 to 3, 4 to 7, and the last two alone.
    ASSERT_EQ(first.segments().size(), 3u);

    // A rental: every segment shared, the availability new.
    records[5].status.assign(MOVIE_RENTED);
    test::writeRecords<MovieRecord>(MOVIES_FILE, records);
    const CatalogueShelf rented = readShelf(ItemKind::movie, &first, 4);
    EXPECT_EQ(rented.segments(), first.segments());
    // Record 5 is found by its number, and the rental shows although its segment was not built
    // again. Availability is thus kept apart from the shared segments.
    EXPECT_FALSE(rented.find({.words = "5"}).items.at(0).available);

    // A title changed in the middle segment, and one record more at the end.
    records[5].title.assign("Otra");
    // The eleventh record goes into the third segment, which had room for two more. The count
    // stays at three, but that segment has to be built again.
    records.push_back(test::movie({.code = 10, .title = "Movie 10"}));
    test::writeRecords<MovieRecord>(MOVIES_FILE, records);
    const CatalogueShelf changed = readShelf(ItemKind::movie, &rented, 4);
    ASSERT_EQ(changed.segments().size(), 3u);
    // Compared with the first shelf though the reading was given the second: an untouched segment
    // is handed on from shelf to shelf.
    EXPECT_EQ(changed.segments()[0], first.segments()[0]);
    EXPECT_NE(changed.segments()[1], first.segments()[1]);
    EXPECT_NE(changed.segments()[2], first.segments()[2]);
    EXPECT_EQ(changed.size(), 11u);
    EXPECT_EQ(titles(changed.find({.words = "otra"})), std::vector<std::string>{"Otra"});
    // The rental made earlier is still in the record and must survive the building of its segment
    // anew.
    EXPECT_FALSE(changed.find({.words = "otra"}).items.at(0).available);
    EXPECT_EQ(changed.find({.words = "10"}).total, 1);

    // Records gone from the end.
    records.resize(3);
    test::writeRecords<MovieRecord>(MOVIES_FILE, records);
    const CatalogueShelf shorter = readShelf(ItemKind::movie, &changed, 4);
    // Three records are fewer than even the first segment held, so neither the later segments nor
    // the rest of the first may leave anything behind.
    EXPECT_EQ(shorter.size(), 3u);
    EXPECT_EQ(shorter.find({}).total, 3);
}

// The catalogue's items of the records, as a plain search sees them.
std::vector<CatalogueItem> itemsOf(const std::vector<MovieRecord>& records) {
    std::vector<CatalogueItem> items;
    items.reserve(records.size());
    for (const MovieRecord& record : records) {
        // The bytes of the texts are taken as they are, without conversion from the code page, so
        // records given to this function must hold plain ASCII.
        CatalogueItem item =
            movie(std::string(record.title.view()), std::string(record.director.view()),
                  std::string(record.cast.view()), std::string(record.genre.view()), record.year,
                  !(record.status == MOVIE_RENTED));
        // expectPlainPages tells items apart by this code.
        item.values[fieldIndex(MovieField::code)] = std::to_string(record.code);
        items.push_back(std::move(item));
    }
    return items;
}

// A segment built again (a record changed, records appended) and an availability read anew
// leave every order as a plain sort of every item ranks it.
TEST(CatalogueFiles, SegmentsBuiltAgainKeepEveryOrderRight) {
    test::TestFolder folder;
    const std::vector<std::string> words = {"Sol", "luna", "Mar", "rio", "Monte"};
    std::vector<MovieRecord> records;
    for (int i = 0; i < 130; ++i) {
        // The two words come round again every 25 records, which gives ties in title: record 7 is
        // "Mar luna", and so is record 32.
        const std::string title = words[static_cast<std::size_t>(i % 5)] + " " +
                                  words[static_cast<std::size_t>(i / 5 % 5)];
        records.push_back(test::movie({.code = i,
                                       .year = 1990 + i % 7,
                                       .title = title,
                                       .status = i % 3 == 0 ? MOVIE_RENTED : "Disponible"}));
    }
    test::writeRecords<MovieRecord>(MOVIES_FILE, records);
    const CatalogueShelf first = readShelf(ItemKind::movie, nullptr, 16);
    // 130 records at 16 to a segment fill eight and leave two for the ninth.
    ASSERT_EQ(first.segments().size(), 9u);
    // Holds the records by reference and compares with what they are at the time of the call. A
    // changed record must therefore be written and the shelf read again before this is called.
    auto expectRight = [&](const CatalogueShelf& shelf) {
        // The year 2030 finds nothing on the first shelf, whose years run from 1990 to 1996. Later
        // it finds the changed record and the appended ones of that year.
        for (const CatalogueQuery& question :
             {CatalogueQuery{}, CatalogueQuery{.availableOnly = true},
              CatalogueQuery{.words = "mar"}, CatalogueQuery{.year = 2030}}) {
            for (const CatalogueOrder order :
                 {CatalogueOrder::title, CatalogueOrder::newest, CatalogueOrder::availableFirst}) {
                CatalogueQuery query = question;
                query.order = order;
                SCOPED_TRACE(testing::Message()
                             << "q=" << query.words << " order=" << static_cast<int>(order));
                expectPlainPages(shelf, itemsOf(records), query);
            }
        }
    };
    expectRight(first);

    // Another year and title in the third segment, a return in the first, movies appended.
    records[40].year = 2030;
    // Record 40 lies in the third segment, which holds 32 to 47. A new title and year move it in
    // the title order and in the order by year at once.
    records[40].title.assign("Aurora");
    records[0].status.assign("Disponible");
    // The ten new movies share one title and take the years 2030 and 2029 in turn. They join the
    // two records of the ninth segment, making twelve, so no tenth is needed.
    for (int i = 130; i < 140; ++i)
        records.push_back(test::movie({.code = i, .year = 2030 - i % 2, .title = "Mar nuevo"}));
    test::writeRecords<MovieRecord>(MOVIES_FILE, records);
    const CatalogueShelf second = readShelf(ItemKind::movie, &first, 16);
    ASSERT_EQ(second.segments().size(), 9u);
    // The return of record 0 changes just its availability, so the first segment is shared, as is
    // the fourth, where nothing changed.
    EXPECT_EQ(second.segments()[0], first.segments()[0]);
    EXPECT_NE(second.segments()[2], first.segments()[2]);
    EXPECT_EQ(second.segments()[3], first.segments()[3]);
    EXPECT_NE(second.segments()[8], first.segments()[8]);
    expectRight(second);

    // A rental alone: the same segments, the orders with the new availability.
    records[77].status.assign(MOVIE_RENTED);
    test::writeRecords<MovieRecord>(MOVIES_FILE, records);
    const CatalogueShelf third = readShelf(ItemKind::movie, &second, 16);
    // Record 77 was in until now, so this is a real change of availability, and the orders must
    // follow it with no segment built again.
    EXPECT_EQ(third.segments(), second.segments());
    expectRight(third);
}

// A shelf whose words are indexed later answers every search as one indexed at once, also to
// several threads asking at the same moment, each search waiting for the words it needs.
TEST(CatalogueFiles, WordsIndexedLaterAnswerAsWordsIndexedAtOnce) {
    test::TestFolder folder;
    std::vector<MovieRecord> records;
    records.reserve(200);
    for (int i = 0; i < 200; ++i) {
        records.push_back(test::movie({.code = i,
                                       .year = 1990 + i % 9,
                                       .cast = i % 2 == 0 ? "Ana Mar" : "Luis Sol",
                                       .title = "Pelicula " + std::to_string(i % 17),
                                       .genre = i % 3 == 0 ? "Drama" : "Comedia"}));
    }
    test::writeRecords<MovieRecord>(MOVIES_FILE, records);
    // The shelf indexed at once gives the expected answers for both rounds.
    const CatalogueShelf now = readShelf(ItemKind::movie, nullptr, 16, WordIndex::now);
    // "pelicula 1" finds all 200 movies, since "1" also begins each year from 1990 to 1998. "sol"
    // finds the 100 with an odd number, so there is a full second page to ask for.
    const std::vector<CatalogueQuery> questions = {
        {.words = "mar"},
        {.words = "pelicula 1"},
        {.words = "drama 199"},
        {.words = "sol", .order = CatalogueOrder::newest, .page = 2},
        {.words = "zzz"}};
    for (int round = 0; round < 2; ++round) {
        // A new shelf for each round, so that no words indexed in the first are there in the
        // second. In the first round nothing calls buildWords, and the searches have to get the
        // words made themselves.
        const CatalogueShelf later = readShelf(ItemKind::movie, nullptr, 16, WordIndex::later);
        // Each thread writes to a place of its own, made before the threads start, so the results
        // need no lock.
        std::vector<std::vector<std::int64_t>> totals(4);
        std::vector<std::vector<std::vector<std::string>>> found(4);
        {
            // The inner block is there for these threads: a jthread joins when it is destroyed, so
            // all four have finished before the results are read below.
            std::vector<std::jthread> askers;
            askers.reserve(4);
            for (std::size_t t = 0; t < 4; ++t) {
                // The number t is captured by value because the loop goes on changing it while the
                // threads run. What is captured by reference outlives the block that joins them.
                askers.emplace_back([&, t] {
                    for (const CatalogueQuery& question : questions) {
                        const CataloguePage page = later.find(question);
                        totals[t].push_back(page.total);
                        found[t].push_back(titles(page));
                    }
                });
            }
            // The second time, the words are built while the questions come.
            if (round == 1) later.buildWords();
        }
        // The comparison is made on the test's own thread after the join, and each thread must
        // have got the same full answer to each question.
        for (std::size_t t = 0; t < 4; ++t) {
            for (std::size_t q = 0; q < questions.size(); ++q) {
                const CataloguePage expected = now.find(questions[q]);
                EXPECT_EQ(totals[t][q], expected.total) << questions[q].words;
                EXPECT_EQ(found[t][q], titles(expected)) << questions[q].words;
            }
        }
    }
}

// Nothing is written to the new folder, and reading either kind gives no items instead of an
// error.
TEST(CatalogueFiles, AMissingFileIsAnEmptyShelf) {
    test::TestFolder folder;
    EXPECT_EQ(readShelf(ItemKind::movie).size(), 0u);
    EXPECT_EQ(readShelf(ItemKind::game).size(), 0u);
}

}  // namespace
}  // namespace merlanto
