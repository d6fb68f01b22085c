/*
 * Checks how a catalogue request becomes an answer, by calling the answering function directly
 * with no server between. The builders make items, TestView sets them on a shelf for each kind,
 * and the answer helper fills in a request and passes it on with settings shared by the tests.
 * What comes back is judged by its status, headers and body: routes and refusals, copies confirmed
 * by their tag, stored text escaped in HTML, the JSON of the API, and first pages prepared ahead.
 */
#include "web/catalogue_answers.h"

#include "reading/catalogue.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

// A namespace of the file's own: other files that the test program compiles in one unit with
// it have helpers and locals of the same names (movie, game, settings, json, text).
namespace merlanto::catalogue_answers_test {
namespace {

using Parameters = std::multimap<std::string, std::string>;

// The values go by position: title, year, genre, duration, director, cast, rating, price and code.
// The API test below expects them under those names, so a value moved here changes the meaning of
// its neighbours. The kind is left at its default.
CatalogueItem movie(std::string title, bool available = true) {
    CatalogueItem made;
    made.values = {std::move(title),
                   "1997",
                   "Drama",
                   "194 min",
                   "James Cameron",
                   "Kate Winslet",
                   "Apta para todos los públicos",
                   "300",
                   "7"};
    made.available = available;
    return made;
}

// A game has four values, in the order name, console, price and code, and must set its kind, which
// a movie leaves alone.
CatalogueItem game(std::string name, std::string console, std::string price, bool available) {
    CatalogueItem made;
    made.kind = ItemKind::game;
    made.values = {std::move(name), std::move(console), std::move(price), "3"};
    made.available = available;
    return made;
}

// A view of two shelves made by the test.
class TestView final : public CatalogueView {
  public:
    TestView(std::vector<CatalogueItem> movies, std::vector<CatalogueItem> games = {})
        : movies_(ItemKind::movie, std::move(movies)), games_(ItemKind::game, std::move(games)) {}
    std::uint64_t version() const override { return version_; }
    CataloguePage find(ItemKind kind, const CatalogueQuery& query) const override {
        return (kind == ItemKind::movie ? movies_ : games_).find(query);
    }
    // Only the consoles come from the games; every other choice is asked of the movies' shelf.
    const std::vector<std::string>& choices(CatalogueChoice which) const override {
        return (which == CatalogueChoice::consoles ? games_ : movies_).choices(which);
    }
    // Public so that a test can make the same shelves pass for another snapshot by changing the
    // number.
    std::uint64_t version_ = 0;

  private:
    CatalogueShelf movies_;
    CatalogueShelf games_;
};

// The second value names the run of the server. It has a part in the tag of an answer, so tests
// that compare tags must keep it the same.
const AnswerSettings settings{{}, "run1"};

// An empty target stands for the path itself. The helper does not derive parameters from a target,
// so a test that needs both gives both. The request holds a pointer to the parameters; the default
// ones are a temporary that lasts until the call is over.
CatalogueAnswer answer(const CatalogueView& view, std::string_view method, std::string_view path,
                       const Parameters& parameters = {}, std::string_view target = "",
                       std::string_view ifNoneMatch = "") {
    return answerCatalogue(
        view, {method, path, target.empty() ? path : target, &parameters, ifNoneMatch}, settings);
}

// Gives the first header with exactly this name, upper and lower case included. A missing header
// gives an empty string, the same as one with an empty value.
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

// GoogleTest finds this function by the type of its argument, so it has to stay in Route's
// namespace. It makes a failing case show its method and path.
void PrintTo(const Route& route, std::ostream* out) {
    *out << route.method << " " << route.path;
}

class CatalogueRoute : public testing::TestWithParam<Route> {};

TEST_P(CatalogueRoute, AnswersOnlyWhatTheCatalogueIs) {
    const TestView snapshot({movie("Titanic")});
    const Route& route = GetParam();
    const CatalogueAnswer got = answer(snapshot, route.method, route.path, route.parameters);
    EXPECT_EQ(got.status, route.status);
    EXPECT_EQ(got.contentType, route.contentType);
    // This holds for refusals and for HEAD too: the answer built here carries a body in both
    // cases.
    EXPECT_FALSE(got.body.empty());
}

constexpr std::string_view html = "text/html; charset=utf-8";
constexpr std::string_view json = "application/json";
constexpr std::string_view text = "text/plain; charset=utf-8";

// Paths match exactly, so "/games/" and "//" are not found. Under /api a refusal is JSON;
// elsewhere 404 and 400 are HTML pages, while a refused method gets plain text.
INSTANTIATE_TEST_SUITE_P(
    Requests, CatalogueRoute,
    testing::Values(Route{"GET", "/", {}, 200, std::string(html)},
                    Route{"HEAD", "/", {}, 200, std::string(html)},
                    Route{"GET", "/games", {}, 200, std::string(html)},
                    Route{"GET", "/api/movies", {}, 200, std::string(json)},
                    Route{"GET", "/api/games", {}, 200, std::string(json)},
                    Route{"GET", "/health", {}, 200, std::string(text)},
                    Route{"GET", "/etc/passwd", {}, 404, std::string(html)},
                    Route{"GET", "/../nuevas.mto", {}, 404, std::string(html)},
                    Route{"GET", "/nuevas.mto", {}, 404, std::string(html)},
                    Route{"GET", "/index.html", {}, 404, std::string(html)},
                    Route{"GET", "/games/", {}, 404, std::string(html)},
                    Route{"GET", "//", {}, 404, std::string(html)},
                    Route{"POST", "/", {}, 405, std::string(text)},
                    Route{"PUT", "/api/movies", {}, 405, std::string(json)},
                    Route{"DELETE", "/", {}, 405, std::string(text)},
                    Route{"OPTIONS", "/", {}, 405, std::string(text)},
                    Route{"GET", "/", {{"page", "x"}}, 400, std::string(html)},
                    Route{"GET", "/api/movies", {{"year", "x"}}, 400, std::string(json)}));

TEST(CatalogueAnswer, TellsWhatARefusedMethodMayDo) {
    const CatalogueAnswer got = answer(TestView({}), "POST", "/");
    EXPECT_EQ(header(got, "Allow"), "GET, HEAD");
    EXPECT_EQ(got.body, "Solo se atienden GET y HEAD\n");
}

TEST(CatalogueAnswer, RefusesATargetLongerThanItsBound) {
    // The four characters "/?q=" put the target over the bound by four. The path is still "/" and
    // there are no parameters, so the length is the one thing to refuse.
    const std::string target = "/?q=" + std::string(LONGEST_TARGET, 'a');
    const CatalogueAnswer got = answer(TestView({}), "GET", "/", {}, target);
    EXPECT_EQ(got.status, 414);
    EXPECT_EQ(got.body, "La dirección es demasiado larga\n");
}

TEST(CatalogueAnswer, ARefusalTakesTheFormOfWhatWasAskedFor) {
    const TestView view({movie("Titanic")});
    const CatalogueAnswer api = answer(view, "GET", "/api/movies", {{"page", "x"}});
    EXPECT_EQ(api.status, 400);
    // Parsed before comparing, so that spacing and the order of the keys do not matter.
    EXPECT_EQ(nlohmann::json::parse(api.body),
              nlohmann::json::parse(R"({"error":"La página no es válida"})"));
    EXPECT_EQ(nlohmann::json::parse(answer(view, "GET", "/api/nada").body)["error"],
              "No existe esa página");
    const CatalogueAnswer page = answer(view, "GET", "/peliculas");
    EXPECT_EQ(page.status, 404);
    EXPECT_NE(page.body.find("<h2>No existe esa página</h2>"), std::string::npos) << page.body;
    EXPECT_NE(page.body.find("<a href=\"/\">Volver al catálogo</a>"), std::string::npos);
}

TEST(CatalogueAnswer, HealthIsOk) {
    EXPECT_EQ(answer(TestView({}), "GET", "/health").body, "ok");
}

TEST(CatalogueAnswer, ACopyThatIsStillCurrentGets304) {
    // Not const, because its version is changed further down.
    TestView snapshot({movie("Titanic")});
    const CatalogueAnswer first = answer(snapshot, "GET", "/", {}, "/?q=ti");
    const std::string tag = header(first, "ETag");
    ASSERT_FALSE(tag.empty());
    EXPECT_EQ(header(first, "Cache-Control"), "no-cache");

    // Four forms of If-None-Match that must all count as a match: the tag alone, the tag in a list
    // after a stale one, its weak form, and the star that matches any copy.
    for (const std::string& copy : {tag, "\"old\", " + tag, "W/" + tag, std::string("*")}) {
        const CatalogueAnswer again = answer(snapshot, "GET", "/", {}, "/?q=ti", copy);
        EXPECT_EQ(again.status, 304) << copy;
        EXPECT_TRUE(again.body.empty());
        EXPECT_EQ(header(again, "ETag"), tag);
    }
    // Another question, another snapshot or another run of the server: a new answer.
    EXPECT_EQ(answer(snapshot, "GET", "/", {}, "/?q=tit", tag).status, 200);
    snapshot.version_ = 1;
    EXPECT_EQ(answer(snapshot, "GET", "/", {}, "/?q=ti", tag).status, 200);
    // Back to the first version, so that the run is the one difference left in the next request.
    snapshot.version_ = 0;
    const Parameters none;
    // Called directly because the answer helper has its settings fixed to the first run.
    EXPECT_EQ(answerCatalogue(snapshot, {"GET", "/", "/?q=ti", &none, tag}, {{}, "run2"}).status,
              200);
}

TEST(CatalogueAnswer, AStoredTitleIsShownAsTextAndRunsNothing) {
    const TestView snapshot(
        {movie("<script>alert(1)</script>"), movie("<img src=x onerror=\"alert(2)\">")},
        {game("<b onmouseover=alert(3)>Sonic</b>", "</dd><script>", "30", true)});
    const std::string movies = answer(snapshot, "GET", "/").body;
    EXPECT_EQ(movies.find("<script>alert"), std::string::npos);
    EXPECT_EQ(movies.find("<img src=x"), std::string::npos);
    // The escaped form has to be present as well, since the checks above would also pass on a page
    // that left the titles out.
    EXPECT_NE(movies.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
    EXPECT_NE(movies.find("&lt;img src=x onerror=&quot;alert(2)&quot;&gt;"), std::string::npos);
    const std::string games = answer(snapshot, "GET", "/games").body;
    EXPECT_EQ(games.find("<b onmouseover"), std::string::npos);
    EXPECT_EQ(games.find("</dd><script>"), std::string::npos);
    // The search box gives back what was typed as text too.
    const std::string echoed =
        answer(snapshot, "GET", "/", {{"q", "\"><script>alert(4)</script>"}}).body;
    EXPECT_EQ(echoed.find("<script>alert(4)"), std::string::npos);
    // The typed quote would close the value attribute if it were written as it is, so it must come
    // back as &quot; before the rest.
    EXPECT_NE(echoed.find("value=\"&quot;&gt;&lt;script&gt;alert(4)"), std::string::npos);
}

TEST(CatalogueAnswer, TheApiGivesTheFieldsOfTheCardAndThePages) {
    std::vector<CatalogueItem> movies;
    movies.reserve(51);
    // A page holds 50 items, so 51 leave one for the second page: number 100 + 50, "Movie 150",
    // the one that is not available. Starting at 100 gives all the titles three digits, so their
    // order as text is also their order as numbers.
    for (int i = 0; i < 51; ++i)
        movies.push_back(movie("Movie " + std::to_string(100 + i), i != 50));
    const TestView snapshot(std::move(movies), {game("Tetris", "Game Boy", "25", false)});
    const nlohmann::json page =
        nlohmann::json::parse(answer(snapshot, "GET", "/api/movies", {{"page", "2"}}).body);
    EXPECT_EQ(page["total"], 51);
    EXPECT_EQ(page["page"], 2);
    EXPECT_EQ(page["pages"], 2);
    ASSERT_EQ(page["items"].size(), 1u);
    // Year, price and code are stored as text and come out as numbers here.
    EXPECT_EQ(page["items"][0],
              nlohmann::json::parse(R"({"title":"Movie 150","year":1997,"genre":"Drama",
                  "duration":"194 min","director":"James Cameron","cast":"Kate Winslet",
                  "rating":"Apta para todos los públicos","price":300,"code":7,
                  "available":false})"));
    const nlohmann::json games = nlohmann::json::parse(answer(snapshot, "GET", "/api/games").body);
    EXPECT_EQ(games, nlohmann::json::parse(R"({"total":1,"page":1,"pages":1,"items":[
                  {"name":"Tetris","console":"Game Boy","price":25,"code":3,
                  "available":false}]})"));
    // A chain's item carries its shops.
    CatalogueItem chained = movie("Titanic");
    chained.shops = {{"Centro", true, "7"}, {"Norte", false, "12"}};
    const nlohmann::json chain = nlohmann::json::parse(
        answer(TestView({chained}), "GET", "/api/movies").body)["items"][0]["shops"];
    // Within a shop the code stays text, "7", unlike the item's own code.
    EXPECT_EQ(chain, nlohmann::json::parse(R"([{"shop":"Centro","available":true,"code":"7"},
                  {"shop":"Norte","available":false,"code":"12"}])"));
}

TEST(CatalogueAnswer, TheFirstPagesOfAnotherViewAreNotServed) {
    auto before = std::make_shared<TestView>(std::vector<CatalogueItem>{movie("Titanic")});
    const FirstPages pages = firstPagesOf(before, {});
    // The prepared page is given for the view it was made from. Null parameters count as none.
    EXPECT_EQ(answerCatalogue(*before, {"GET", "/", "/", nullptr, ""}, settings, &pages).body,
              pages.movies);
    // This view has version 0, the same as the first, so the version alone cannot tell them apart.
    const TestView after({movie("Alien")});
    const std::string page =
        answerCatalogue(after, {"GET", "/", "/", nullptr, ""}, settings, &pages).body;
    EXPECT_NE(page.find("Alien"), std::string::npos);
    EXPECT_EQ(page.find("Titanic"), std::string::npos);
}

}  // namespace
}  // namespace merlanto::catalogue_answers_test
