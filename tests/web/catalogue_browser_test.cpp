// The catalogue in a real headless browser, used as a customer uses it on a phone and on a
// desktop: the first page, a search through the form, the next page, the filters, a title's
// details, a link between the shelves; stored titles that try to run a script; and axe-core's
// accessibility rules on every page met.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/cp437.h"
#include "served_shop.h"
#include "store/file_steps.h"
#include "support/record_builders.h"
#include "support/record_files.h"
#include "support/test_folder.h"
#include "web_driver.h"

namespace merlanto::test {
namespace {

class InTheBrowser : public testing::Test {
  protected:
    void SetUp() override {
        std::vector<MovieRecord> movies;
        // 60 dramas (every third rented) and 60 comedies, titles "Drama 00".. and "Comedia 00"..
        for (int i = 0; i < 120; ++i) {
            const bool drama = i < 60;
            char title[32];
            std::snprintf(title, sizeof title, "%s %02d", drama ? "Drama" : "Comedia", i % 60);
            movies.push_back(movie({.rating = 1 + i % 4,
                                    .code = 100 + i,
                                    .year = 1980 + i % 10,
                                    .price = 200 + i,
                                    .director = drama ? "Pilar Miró"_cp : "Luis Berlanga",
                                    .title = title,
                                    .genre = drama ? "Drama" : "Comedia",
                                    .status = i % 3 == 0 ? "Alquilada" : "Disponible"}));
        }
        movies.push_back(movie({.code = 900, .title = "<script>document.title='pwned'</script>"}));
        movies.push_back(movie({.code = 901, .title = "<img src=x onerror=\"alert('pwned')\">"}));
        writeRecords<MovieRecord>(MOVIES_FILE, movies);
        writeRecords<GameRecord>(GAMES_FILE, {game({.name = "Tetris", .console = "Game Boy"}),
                                              game({.name = "Sonic", .status = "Alquilado"})});
        shop = std::make_unique<ServedShop>();
        base = "http://127.0.0.1:" + std::to_string(shop->port());
    }

    std::vector<std::string> texts(BrowserSession& browser, const std::string& css) {
        std::vector<std::string> found;
        for (const Element& element : browser.all(css))
            found.push_back(browser.text(element));
        return found;
    }

    // axe-core's rules run on the page shown: the violations, each as "rule: nodes".
    std::vector<std::string> accessibilityViolations(BrowserSession& browser) {
        std::ifstream file(MERLANTO_AXE_SCRIPT);
        if (!file) {
            ADD_FAILURE() << "axe-core is needed: scripts/install-npm-tools.sh";
            return {"no axe-core"};
        }
        std::stringstream axe;
        axe << file.rdbuf();
        const nlohmann::json found = browser.runAsync(
            "const done = arguments[arguments.length - 1];\n" + axe.str() +
            "\naxe.run(document, {resultTypes: ['violations']})"
            ".then(r => done(r.violations.map(v => v.id + ': ' + v.nodes.map(n => n.target)"
            ".join(' '))), e => done(['axe failed: ' + e]));");
        return found.get<std::vector<std::string>>();
    }

    void expectAccessible(BrowserSession& browser) {
        EXPECT_EQ(accessibilityViolations(browser), std::vector<std::string>{}) << browser.url();
    }

    // The page is laid out at the phone's width and fits it: nothing wider than the screen, so
    // no scrolling sideways.
    void expectFitsThePhone(BrowserSession& browser) {
        const nlohmann::json seen = browser.runAsync(
            "arguments[arguments.length - 1]({window: window.innerWidth, "
            "page: document.scrollingElement.scrollWidth, "
            "widest: Math.max(...[...document.querySelectorAll('body *')]"
            ".map(e => e.getBoundingClientRect().right))});");
        EXPECT_EQ(seen["window"], phoneWidth) << browser.url();
        EXPECT_LE(seen["page"].get<double>(), phoneWidth) << browser.url();
        EXPECT_LE(seen["widest"].get<double>(), phoneWidth) << browser.url();
    }

    static constexpr int phoneWidth = 390;

    // Each test runs in a process of its own, so a driver for each costs no more.
    ChromeDriver driver;
    TestFolder folder;
    std::unique_ptr<ServedShop> shop;
    std::string base;
};

TEST_F(InTheBrowser, ACustomerSearchesPagesAndFilters) {
    BrowserSession browser(driver);
    browser.open(base + "/");
    EXPECT_EQ(browser.title(), "Películas - Videoclub");
    EXPECT_EQ(browser.text(browser.one("p.found")), "122 películas");
    expectAccessible(browser);
    expectFitsThePhone(browser);
    // The paging is at the top and at the foot: the first page, the second, the last.
    EXPECT_EQ(browser.all("nav.pages").size(), 2u);
    EXPECT_EQ(browser.text(browser.one("nav.pages [aria-current]")), "Página 1 de 3");
    std::vector<std::string> titles = texts(browser, "li.item h2");
    ASSERT_EQ(titles.size(), 50u);
    // The catalogue's order: by title, the comedies first.
    EXPECT_EQ(titles.front(), "Comedia 00");
    EXPECT_EQ(titles.back(), "Comedia 49");

    // A title's details open on demand.
    const Element firstTitle = browser.one("li.item summary");
    EXPECT_EQ(browser.text(browser.one("li.item dl")), "");
    browser.click(firstTitle);
    const std::string details = browser.text(browser.one("li.item dl"));
    EXPECT_NE(details.find("Código\n160"), std::string::npos) << details;
    EXPECT_NE(details.find("Edad recomendada"), std::string::npos) << details;
    EXPECT_NE(details.find("€"), std::string::npos) << details;
    expectAccessible(browser);
    expectFitsThePhone(browser);

    // A search typed into the form, its accents left out.
    const std::string start = browser.url();
    browser.type(browser.one("#q"), "drama miro");
    browser.click(browser.one("button[type=submit]"));
    EXPECT_NE(browser.waitForNewUrl(start).find("q=drama+miro"), std::string::npos);
    EXPECT_EQ(browser.text(browser.one("p.found")), "60 películas");
    EXPECT_EQ(browser.title(), "Películas: drama miro - Videoclub");
    titles = texts(browser, "li.item h2");
    ASSERT_EQ(titles.size(), 50u);
    EXPECT_EQ(titles.front(), "Drama 00");
    EXPECT_EQ(browser.property(browser.one("#q"), "value"), "drama miro");
    EXPECT_NE(browser.property(browser.one("li.item dl"), "offsetHeight"), "0");
    const std::string firstCard = browser.property(browser.one("li.item"), "textContent");
    EXPECT_NE(firstCard.find("Pilar Miró"), std::string::npos) << firstCard;
    EXPECT_NE(firstCard.find("Alquilada"), std::string::npos) << firstCard;
    EXPECT_NE(firstCard.find("No recomendada para menores de 7 años"), std::string::npos)
        << firstCard;

    // The next page of the same search.
    const std::string searched = browser.url();
    browser.click(browser.one("a[rel=next]"));
    EXPECT_NE(browser.waitForNewUrl(searched).find("page=2"), std::string::npos);
    EXPECT_EQ(browser.text(browser.one(".pages [aria-current]")), "Página 2 de 2");
    expectAccessible(browser);
    titles = texts(browser, "li.item h2");
    EXPECT_EQ(titles, (std::vector<std::string>{"Drama 50", "Drama 51", "Drama 52", "Drama 53",
                                                "Drama 54", "Drama 55", "Drama 56", "Drama 57",
                                                "Drama 58", "Drama 59"}));

    // The filters, folded away on a phone until asked for: a genre from the list and available
    // only, the search box emptied.
    browser.open(base + "/");
    EXPECT_EQ(browser.property(browser.one("#genre"), "offsetHeight"), "0");
    browser.click(browser.one("label.more"));
    EXPECT_NE(browser.property(browser.one("#genre"), "offsetHeight"), "0");
    expectFitsThePhone(browser);
    browser.clear(browser.one("#q"));
    browser.click(browser.one("#genre option[value='Comedia']"));
    browser.click(browser.one("input[name=available]"));
    const std::string unfiltered = browser.url();
    browser.click(browser.one("button[type=submit]"));
    const std::string filtered = browser.waitForNewUrl(unfiltered);
    EXPECT_NE(filtered.find("genre=Comedia"), std::string::npos) << filtered;
    EXPECT_NE(filtered.find("available=1"), std::string::npos) << filtered;
    EXPECT_EQ(browser.text(browser.one("p.found")), "40 películas");
    for (const std::string& state : texts(browser, "li.item .state"))
        EXPECT_EQ(state, "Disponible");
    EXPECT_EQ(browser.property(browser.one("input[name=available]"), "checked"), "true");
    EXPECT_EQ(browser.property(browser.one("#genre"), "value"), "Comedia");
    // Asked for, the filters stay shown with their answers.
    EXPECT_NE(browser.property(browser.one("#genre"), "offsetHeight"), "0");
    expectAccessible(browser);

    // Sorted with what is in first.
    browser.open(base + "/?q=drama&sort=available");
    const std::vector<std::string> states = texts(browser, "li.item .state");
    ASSERT_EQ(states.size(), 50u);
    EXPECT_EQ(states.front(), "Disponible");
    EXPECT_EQ(browser.text(browser.one("li.item h2")), "Drama 01");

    // To the games by the shelves' link.
    const std::string movies = browser.url();
    browser.click(browser.one("nav.shelves a[href='/games']"));
    browser.waitForNewUrl(movies);
    EXPECT_EQ(browser.title(), "Juegos - Videoclub");
    EXPECT_EQ(texts(browser, "li.item h2"), (std::vector<std::string>{"Sonic", "Tetris"}));
    EXPECT_EQ(texts(browser, "li.item .state"),
              (std::vector<std::string>{"Alquilado", "Disponible"}));
    expectAccessible(browser);
    expectFitsThePhone(browser);
    browser.open(base + "/games?console=game+boy");
    EXPECT_EQ(texts(browser, "li.item h2"), std::vector<std::string>{"Tetris"});
    expectAccessible(browser);

    // An address that is no page: a page that says so, with the way back.
    browser.open(base + "/peliculas");
    EXPECT_EQ(browser.text(browser.one("main h2")), "No existe esa página");
    expectAccessible(browser);
    expectFitsThePhone(browser);
    browser.click(browser.one("main a"));
    EXPECT_EQ(browser.title(), "Películas - Videoclub");
}

TEST_F(InTheBrowser, OnADesktopTheTitlesStandInColumnsAndTheFiltersAreShown) {
    BrowserSession browser(driver, 1280, 800);
    browser.open(base + "/?page=99");
    // A page past the last is the last.
    EXPECT_EQ(browser.text(browser.one("nav.pages [aria-current]")), "Página 3 de 3");
    EXPECT_NE(browser.property(browser.one("#genre"), "offsetHeight"), "0");
    const std::vector<Element> items = browser.all("li.item");
    ASSERT_GE(items.size(), 3u);
    EXPECT_EQ(browser.property(items[0], "offsetTop"), browser.property(items[1], "offsetTop"));
    expectAccessible(browser);
    browser.open(base + "/?q=drama&genre=Drama&year=1981&sort=newest");
    expectAccessible(browser);
}

TEST_F(InTheBrowser, AStoredTitleThatIsMarkupShowsAsTextAndRunsNothing) {
    BrowserSession browser(driver);
    browser.open(base + "/?q=pwned");
    EXPECT_EQ(browser.title(), "Películas: pwned - Videoclub");
    EXPECT_EQ(browser.alertText(), "");
    EXPECT_TRUE(browser.all("li.item img").empty());
    EXPECT_TRUE(browser.all("main script").empty());
    const std::vector<std::string> titles = texts(browser, "li.item h2");
    EXPECT_NE(std::find(titles.begin(), titles.end(), "<script>document.title='pwned'</script>"),
              titles.end());
    EXPECT_NE(std::find(titles.begin(), titles.end(), "<img src=x onerror=\"alert('pwned')\">"),
              titles.end());
    // A long title without a space breaks within the screen.
    expectFitsThePhone(browser);
    // Typed into the search box, markup is text too.
    browser.clear(browser.one("#q"));
    browser.type(browser.one("#q"), "\"><img src=x onerror=alert(1)>");
    const std::string before = browser.url();
    browser.click(browser.one("button[type=submit]"));
    browser.waitForNewUrl(before);
    EXPECT_EQ(browser.alertText(), "");
    EXPECT_TRUE(browser.all("img").empty());
    EXPECT_EQ(browser.property(browser.one("#q"), "value"), "\"><img src=x onerror=alert(1)>");
}

}  // namespace
}  // namespace merlanto::test
