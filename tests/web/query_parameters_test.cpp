/*
 * Checks how the parameters of a catalogue request become a query or a refusal with its reason.
 * Each row of the table goes through readCatalogueQuery as a request for movies, and the reason is
 * compared first. When there is none, the query is written out as one line of text, so that a
 * single comparison covers its fields and also shows those that should have kept their defaults.
 * Games have a test of their own for what differs between the two kinds.
 */
#include "web/query_parameters.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace merlanto {
namespace {

using Parameters = std::multimap<std::string, std::string>;

// A row has either a problem or a query. When a problem is expected, the query stays "" and is not
// compared.
struct Asked {
    Parameters parameters;
    std::string problem;  // "" when it is answered
    std::string query;    // what was understood, when it is answered
};

// gtest calls this to name the parameters of a row that fails. The rows have no names of their
// own, so they are numbered from 0, and a row added in the middle moves the numbers after it.
void PrintTo(const Asked& asked, std::ostream* out) {
    for (const auto& [name, value] : asked.parameters)
        *out << name << "=" << value << " ";
}

// The expected texts depend on this order and these labels. A missing year is "-", which keeps it
// apart from any number, negative ones included. The order appears as the number of its
// enumerator: 0 when none is asked for, 1 for newest, 2 for available. A new field of the query
// goes unchecked until it is added here.
std::string understood(const CatalogueQuery& query) {
    return "q=" + query.words + " genre=" + query.genre +
           " year=" + (query.year ? std::to_string(*query.year) : "-") +
           " console=" + query.console + " shop=" + query.shop +
           " available=" + (query.availableOnly ? "1" : "0") +
           " sort=" + std::to_string(static_cast<int>(query.order)) +
           " page=" + std::to_string(query.page);
}

// The constructor of std::string repeats one char only, while "ñ" takes two bytes and "╬" three.
std::string repeated(std::string_view text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

class MovieQuery : public testing::TestWithParam<Asked> {};

TEST_P(MovieQuery, IsReadOrRefusedWithItsReason) {
    const QueryReading reading = readCatalogueQuery(GetParam().parameters, ItemKind::movie);
    EXPECT_EQ(reading.problem, GetParam().problem);
    if (GetParam().problem.empty()) {
        EXPECT_EQ(understood(reading.query), GetParam().query);
    }
}

// An empty value counts as not given, so a form sent with blank fields is answered. A year may be
// negative, but a plus sign, trailing letters or a number too large for an int are refused. A
// multimap keeps equal names in the order they were put in, which is what makes "uno" the first.
INSTANTIATE_TEST_SUITE_P(
    Parameters, MovieQuery,
    testing::Values(
        Asked{{}, "", "q= genre= year=- console= shop= available=0 sort=0 page=1"},
        Asked{{{"q", "el año"},
               {"genre", "Drama"},
               {"year", "1997"},
               {"available", "1"},
               {"page", "3"}},
              "",
              "q=el año genre=Drama year=1997 console= shop= available=1 sort=0 page=3"},
        Asked{{{"year", ""}, {"page", ""}, {"available", ""}},
              "",
              "q= genre= year=- console= shop= available=0 sort=0 page=1"},
        Asked{{{"year", "-50"}, {"available", "on"}},
              "",
              "q= genre= year=-50 console= shop= available=1 sort=0 page=1"},
        Asked{{{"available", "0"}, {"other", "x"}},
              "",
              "q= genre= year=- console= shop= available=0 sort=0 page=1"},
        // The first of a parameter given twice counts.
        Asked{{{"q", "uno"}, {"q", "dos"}},
              "",
              "q=uno genre= year=- console= shop= available=0 sort=0 page=1"},
        Asked{{{"year", "1997a"}}, "El año no es un número", ""},
        Asked{{{"year", "99999999999"}}, "El año no es un número", ""},
        Asked{{{"year", "+1997"}}, "El año no es un número", ""},
        Asked{{{"page", "0"}}, "La página no es válida", ""},
        Asked{{{"page", "-1"}}, "La página no es válida", ""},
        Asked{{{"page", "2.5"}}, "La página no es válida", ""},
        Asked{{{"page", "1000000001"}}, "La página no es válida", ""},
        Asked{{{"available", "yes"}}, "available solo puede ser 1 o 0", ""},
        Asked{{{"q", std::string(201, 'a')}}, "La búsqueda es demasiado larga", ""},
        Asked{{{"genre", std::string(201, 'a')}}, "El género es demasiado largo", ""},
        Asked{{{"shop", std::string(201, 'a')}}, "El nombre de la tienda es demasiado largo", ""},
        // The bounds count characters, as the form's do, not bytes.
        Asked{
            {{"q", repeated("ñ", 200)}},
            "",
            "q=" + repeated("ñ", 200) + " genre= year=- console= shop= available=0 sort=0 page=1"},
        Asked{{{"q", repeated("ñ", 201)}}, "La búsqueda es demasiado larga", ""},
        Asked{{{"genre", repeated("╬", 200)}, {"sort", "newest"}, {"shop", "Centro"}},
              "",
              "q= genre=" + repeated("╬", 200) +
                  " year=- console= shop=Centro available=0 sort=1 page=1"},
        Asked{{{"sort", "available"}},
              "",
              "q= genre= year=- console= shop= available=0 sort=2 page=1"},
        Asked{{{"sort", "price"}}, "sort solo puede ser title, newest o available", ""}));

TEST(GameQuery, LeavesTheMovieFiltersAsideAndReadsTheConsole) {
    // The year "bad" would be refused for a movie. Here it must cause no problem, which shows that
    // a game's query does not even check it, and genre is dropped in the same way.
    const QueryReading reading = readCatalogueQuery(
        {{"q", "sonic"}, {"genre", "x"}, {"year", "bad"}, {"console", "Mega Drive"}},
        ItemKind::game);
    EXPECT_EQ(reading.problem, "");
    EXPECT_EQ(understood(reading.query),
              "q=sonic genre= year=- console=Mega Drive shop= available=0 sort=0 page=1");
    // The same value is accepted for movies, so the kind decides which orders exist and which ones
    // the message lists.
    EXPECT_EQ(readCatalogueQuery({{"sort", "newest"}}, ItemKind::game).problem,
              "sort solo puede ser title o available");
}

}  // namespace
}  // namespace merlanto
