/*
 * Checks the catalogue's answers by calling answerCatalogue directly, with no server or socket.
 * Each test builds a snapshot from rows held in memory, sends a request through the answer helper
 * and examines the status, headers and body that come back. A request carries its parsed
 * parameters and its raw target side by side, and nothing here derives one from the other, so a
 * test sets whichever one its case depends on. The run name is fixed to "run1" in the helper,
 * which lets tags from separate calls be compared.
 */
#include "web/catalogue_answers.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace merlanto {
namespace {

using Parameters = std::multimap<std::string, std::string>;

// Every field but the title and the state is fixed, because the API test compares a whole item
// against these exact values. Changing one here means changing the expected JSON there.
OnShelf<CatalogueMovie> movie(std::string title, bool available = true) {
    CatalogueMovie made;
    made.title = std::move(title);
    made.genre = "Drama";
    made.duration = "194 min";
    made.director = "James Cameron";
    made.cast = "Kate Winslet";
    made.rating = "Todos los publicos";
    made.year = 1997;
    made.price = 300;
    return {made, available};
}

// Both shelves are always set, an empty one included, so no test hands over a null shelf. The
// generation keeps its default until a test changes it.
CatalogueSnapshot snapshotOf(std::vector<OnShelf<CatalogueMovie>> movies,
                             std::vector<OnShelf<CatalogueGame>> games = {}) {
    CatalogueSnapshot snapshot;
    snapshot.movies = std::make_shared<const MovieShelf>(std::move(movies));
    snapshot.games = std::make_shared<const GameShelf>(std::move(games));
    return snapshot;
}

// An empty target falls back to the path, so a test names the target only when the query string or
// its length matters. The request holds a pointer to the parameters; the default argument lives
// until the full expression with the call ends, which is long enough for the answer to be built.
CatalogueAnswer answer(const CatalogueSnapshot& snapshot, std::string_view method,
                       std::string_view path, const Parameters& parameters = {},
                       std::string_view target = "", std::string_view ifNoneMatch = "") {
    return answerCatalogue(
        snapshot, {method, path, target.empty() ? path : target, &parameters, ifNoneMatch}, "run1");
}

// Gives the first header with exactly this name, case included. A missing header comes back as an
// empty string, so a test that goes on to use the value has to check that it is not empty.
std::string header(const CatalogueAnswer& answer, const std::string& name) {
    for (const auto& [key, value] : answer.headers) {
        if (key == name) return value;
    }
    return {};
}

struct Route {
    std::string method;
    std::string path;
    Parameters parameters;
    int status;
    std::string contentType;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Route.
// It names the failing row as "GET /games" instead of dumping the object's bytes.
void PrintTo(const Route& route, std::ostream* out) {
    *out << route.method << " " << route.path;
}

class CatalogueRoute : public testing::TestWithParam<Route> {};

TEST_P(CatalogueRoute, AnswersOnlyWhatTheCatalogueIs) {
    const CatalogueSnapshot snapshot = snapshotOf({movie("Titanic")});
    const Route& route = GetParam();
    const CatalogueAnswer got = answer(snapshot, route.method, route.path, route.parameters);
    EXPECT_EQ(got.status, route.status);
    EXPECT_EQ(got.contentType, route.contentType);
    // This holds for the HEAD row too: at this level a HEAD answer still carries its body.
    EXPECT_FALSE(got.body.empty());
}

constexpr std::string_view html = "text/html; charset=utf-8";
constexpr std::string_view json = "application/json";
constexpr std::string_view text = "text/plain; charset=utf-8";

// Paths have to match exactly: "/games" is answered but "/games/" is not, and "//" is not taken
// for "/". A parameter that should be a number and is not gives 400 on the page and on the API
// alike.
INSTANTIATE_TEST_SUITE_P(
    Requests, CatalogueRoute,
    testing::Values(Route{"GET", "/", {}, 200, std::string(html)},
                    Route{"HEAD", "/", {}, 200, std::string(html)},
                    Route{"GET", "/games", {}, 200, std::string(html)},
                    Route{"GET", "/api/movies", {}, 200, std::string(json)},
                    Route{"GET", "/api/games", {}, 200, std::string(json)},
                    Route{"GET", "/health", {}, 200, std::string(text)},
                    Route{"GET", "/etc/passwd", {}, 404, std::string(text)},
                    Route{"GET", "/../nuevas.mto", {}, 404, std::string(text)},
                    Route{"GET", "/nuevas.mto", {}, 404, std::string(text)},
                    Route{"GET", "/index.html", {}, 404, std::string(text)},
                    Route{"GET", "/games/", {}, 404, std::string(text)},
                    Route{"GET", "//", {}, 404, std::string(text)},
                    Route{"POST", "/", {}, 405, std::string(text)},
                    Route{"PUT", "/api/movies", {}, 405, std::string(text)},
                    Route{"DELETE", "/", {}, 405, std::string(text)},
                    Route{"OPTIONS", "/", {}, 405, std::string(text)},
                    Route{"GET", "/", {{"page", "x"}}, 400, std::string(text)},
                    Route{"GET", "/api/movies", {{"year", "x"}}, 400, std::string(text)}));

TEST(CatalogueAnswer, TellsWhatARefusedMethodMayDo) {
    const CatalogueAnswer got = answer(snapshotOf({}), "POST", "/");
    EXPECT_EQ(header(got, "Allow"), "GET, HEAD");
    EXPECT_EQ(got.body, "Solo se atienden GET y HEAD\n");
}

TEST(CatalogueAnswer, RefusesATargetLongerThanItsBound) {
    // The prefix adds four characters, so the target is LONGEST_TARGET + 4 long. The path is still
    // a plain "/", which leaves the length as the only reason to refuse.
    const std::string target = "/?q=" + std::string(LONGEST_TARGET, 'a');
    const CatalogueAnswer got = answer(snapshotOf({}), "GET", "/", {}, target);
    EXPECT_EQ(got.status, 414);
    EXPECT_EQ(got.body, "La direccion es demasiado larga\n");
}

TEST(CatalogueAnswer, HealthIsOk) {
    EXPECT_EQ(answer(snapshotOf({}), "GET", "/health").body, "ok");
}

TEST(CatalogueAnswer, ACopyThatIsStillCurrentGets304) {
    CatalogueSnapshot snapshot = snapshotOf({movie("Titanic")});
    // The parameters stay empty while the target carries the question, so the tag has to depend on
    // the target for the later "/?q=tit" request to get a fresh answer.
    const CatalogueAnswer first = answer(snapshot, "GET", "/", {}, "/?q=ti");
    const std::string tag = header(first, "ETag");
    ASSERT_FALSE(tag.empty());
    EXPECT_EQ(header(first, "Cache-Control"), "no-cache");

    // The forms If-None-Match may take: the tag alone, the tag within a list, its weak form, and
    // the star that matches whatever is current.
    for (const std::string& copy : {tag, "\"old\", " + tag, "W/" + tag, std::string("*")}) {
        const CatalogueAnswer again = answer(snapshot, "GET", "/", {}, "/?q=ti", copy);
        EXPECT_EQ(again.status, 304) << copy;
        EXPECT_TRUE(again.body.empty());
        EXPECT_EQ(header(again, "ETag"), tag);
    }
    // Another question, another snapshot or another run of the server: a new answer.
    EXPECT_EQ(answer(snapshot, "GET", "/", {}, "/?q=tit", tag).status, 200);
    // The rows are the same as before, so only the generation number can make the old tag stale.
    snapshot.generation = 1;
    EXPECT_EQ(answer(snapshot, "GET", "/", {}, "/?q=ti", tag).status, 200);
    // Put back so that the run name is the one difference left in the last check.
    snapshot.generation = 0;
    const Parameters none;
    EXPECT_EQ(answerCatalogue(snapshot, {"GET", "/", "/?q=ti", &none, tag}, "run2").status, 200);
}

TEST(CatalogueAnswer, AStoredTitleIsShownAsTextAndRunsNothing) {
    const CatalogueSnapshot snapshot =
        snapshotOf({movie("<script>alert(1)</script>"), movie("<img src=x onerror=\"alert(2)\">")},
                   {{{"<b onmouseover=alert(3)>Sonic</b>", "</dd><script>", 30}, true}});
    const std::string movies = answer(snapshot, "GET", "/").body;
    EXPECT_EQ(movies.find("<script>alert"), std::string::npos);
    EXPECT_EQ(movies.find("<img src=x"), std::string::npos);
    // The escaped form is looked for as well, since a page that dropped the title altogether would
    // also pass the checks for absence.
    EXPECT_NE(movies.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
    EXPECT_NE(movies.find("&lt;img src=x onerror=&quot;alert(2)&quot;&gt;"), std::string::npos);
    const std::string games = answer(snapshot, "GET", "/games").body;
    EXPECT_EQ(games.find("<b onmouseover"), std::string::npos);
    EXPECT_EQ(games.find("</dd><script>"), std::string::npos);
    // The search box gives back what was typed as text too.
    const std::string echoed =
        answer(snapshot, "GET", "/", {{"q", "\"><script>alert(4)</script>"}}).body;
    EXPECT_EQ(echoed.find("<script>alert(4)"), std::string::npos);
    EXPECT_NE(echoed.find("value=\"&quot;&gt;&lt;script&gt;alert(4)"), std::string::npos);
}

TEST(CatalogueAnswer, TheApiGivesTheFieldsOfTheCardAndThePages) {
    std::vector<OnShelf<CatalogueMovie>> movies;
    movies.reserve(51);
    // With 50 items to a page, 51 rows leave exactly one for page 2. Numbering from 100 keeps the
    // titles equally long, so text order is number order and "Movie 150", the only one not
    // available, comes last.
    for (int i = 0; i < 51; ++i)
        movies.push_back(movie("Movie " + std::to_string(100 + i), i != 50));
    const CatalogueSnapshot snapshot =
        snapshotOf(std::move(movies), {{{"Tetris", "Game Boy", 25}, false}});
    const nlohmann::json page =
        nlohmann::json::parse(answer(snapshot, "GET", "/api/movies", {{"page", "2"}}).body);
    EXPECT_EQ(page["total"], 51);
    EXPECT_EQ(page["page"], 2);
    EXPECT_EQ(page["pages"], 2);
    ASSERT_EQ(page["items"].size(), 1u);
    // Parsed objects are compared, so key order and spacing do not matter, but a field too many or
    // too few fails the test.
    EXPECT_EQ(page["items"][0],
              nlohmann::json::parse(R"({"title":"Movie 150","year":1997,"genre":"Drama",
                  "duration":"194 min","director":"James Cameron","cast":"Kate Winslet",
                  "rating":"Todos los publicos","price":300,"available":false})"));
    const nlohmann::json games = nlohmann::json::parse(answer(snapshot, "GET", "/api/games").body);
    EXPECT_EQ(games, nlohmann::json::parse(R"({"total":1,"page":1,"pages":1,"items":[
                  {"name":"Tetris","console":"Game Boy","price":25,"available":false}]})"));
}

}  // namespace
}  // namespace merlanto
