/*
 * Runs a table of raw request parameters through readCatalogueQuery and compares either the reason
 * for refusing them or the query understood. Each row holds the parameters, the expected problem
 * and the expected query written as one line. The understood() helper writes the real result in
 * that same form, so a single string comparison covers every field.
 */
#include "web/query_parameters.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace merlanto {
namespace {

using Parameters = std::multimap<std::string, std::string>;

struct Asked {
    Parameters parameters;
    std::string problem;  // "" when it is answered
    std::string query;    // what was understood, when it is answered
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Asked.
// With it a failed case shows its parameters.
void PrintTo(const Asked& asked, std::ostream* out) {
    for (const auto& [name, value] : asked.parameters)
        *out << name << "=" << value << " ";
}

// Writes a missing year as "-", which keeps it apart from any number, negative ones such as -50
// included.
std::string understood(const CatalogueQuery& query) {
    return "q=" + query.words + " genre=" + query.genre +
           " year=" + (query.year ? std::to_string(*query.year) : "-") +
           " available=" + (query.availableOnly ? "1" : "0") +
           " page=" + std::to_string(query.page);
}

class MovieQuery : public testing::TestWithParam<Asked> {};

TEST_P(MovieQuery, IsReadOrRefusedWithItsReason) {
    const QueryReading reading = readCatalogueQuery(GetParam().parameters, true);
    EXPECT_EQ(reading.problem, GetParam().problem);
    // A refused query has no defined content to compare, so its fields are checked only when no
    // problem is expected.
    if (GetParam().problem.empty()) {
        EXPECT_EQ(understood(reading.query), GetParam().query);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Parameters, MovieQuery,
    testing::Values(
        Asked{{}, "", "q= genre= year=- available=0 page=1"},
        Asked{{{"q", "el año"},
               {"genre", "Drama"},
               {"year", "1997"},
               {"available", "1"},
               {"page", "3"}},
              "",
              "q=el año genre=Drama year=1997 available=1 page=3"},
        Asked{{{"year", ""}, {"page", ""}, {"available", ""}},
              "",
              "q= genre= year=- available=0 page=1"},
        Asked{{{"year", "-50"}, {"available", "on"}}, "", "q= genre= year=-50 available=1 page=1"},
        Asked{{{"available", "0"}, {"other", "x"}}, "", "q= genre= year=- available=0 page=1"},
        // The first of a parameter given twice counts.
        Asked{{{"q", "uno"}, {"q", "dos"}}, "", "q=uno genre= year=- available=0 page=1"},
        Asked{{{"year", "1997a"}}, "El año no es un numero", ""},
        Asked{{{"year", "99999999999"}}, "El año no es un numero", ""},
        Asked{{{"year", "+1997"}}, "El año no es un numero", ""},
        Asked{{{"page", "0"}}, "La pagina no es valida", ""},
        Asked{{{"page", "-1"}}, "La pagina no es valida", ""},
        Asked{{{"page", "2.5"}}, "La pagina no es valida", ""},
        Asked{{{"page", "1000000001"}}, "La pagina no es valida", ""},
        Asked{{{"available", "yes"}}, "available solo puede ser 1 o 0", ""},
        Asked{{{"q", std::string(201, 'a')}}, "La busqueda es demasiado larga", ""},
        Asked{{{"genre", std::string(201, 'a')}}, "El genero es demasiado largo", ""}));

// The false selects the reading for games. A year of "bad" would be refused for movies, but here
// it is ignored along with the genre, and the query passes with only its words.
TEST(GameQuery, LeavesTheMovieFiltersAside) {
    const QueryReading reading =
        readCatalogueQuery({{"q", "sonic"}, {"genre", "x"}, {"year", "bad"}}, false);
    EXPECT_EQ(reading.problem, "");
    EXPECT_EQ(understood(reading.query), "q=sonic genre= year=- available=0 page=1");
}

}  // namespace
}  // namespace merlanto
