// The chain's catalogue as its customers meet it: merlanto serve --database, the built program, on
// two published shops; each title once with the shops that have it and whether it is in at each,
// the filter by shop, nothing of the members, stored texts escaped in a real headless browser, a
// publication shown within a bound, and a database that goes away keeping the last catalogue.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "chain/background_run.h"
#include "chain/chain_test.h"
#include "e2e/process_watch.h"
#include "store/records.h"
#include "support/record_builders.h"
#include "support/record_files.h"
#include "web/web_driver.h"

namespace merlanto::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::HasSubstr;
using testing::Not;
using Json = nlohmann::json;

class ChainCatalogue : public ChainTest {
  protected:
    // Centro has Titanic out and Alien in; Norte has Titanic in and a title of its own.
    void SetUp() override {
        centro_ = folder("centro");
        writeRecords(
            centro_ / "nuevas.mto",
            std::vector<MovieRecord>{
                movie({.code = 7, .renterCode = 15, .title = "Titanic", .status = "Alquilada"}),
                movie({.code = 8, .year = 1979, .title = "Alien"})});
        writeRecords(centro_ / "socios.mto",
                     std::vector<MemberRecord>{member({.name = "Ana Secreta", .code = 15})});
        norte_ = folder("norte");
        writeRecords(norte_ / "nuevas.mto",
                     std::vector<MovieRecord>{
                         movie({.code = 70, .title = "TITANIC"}),
                         movie({.code = 71,
                                .year = 1976,
                                .title = "Cr\xa1"
                                         "a cuervos"}),
                         movie({.code = 72, .title = "<script>document.title='pwned'</script>"})});
        writeRecords(norte_ / "juegos.mto",
                     std::vector<GameRecord>{game({.name = "Tetris", .console = "Game Boy"})});
        ASSERT_EQ(publish(centro_, {"--shop", "Centro"}).status, 0);
        ASSERT_EQ(publish(norte_, {"--shop", "Norte"}).status, 0);
    }

    // merlanto serve --database on a free port; its port.
    int serve(BackgroundRun& server) {
        int port = 0;
        EXPECT_TRUE(eventually(
            [&] {
                std::smatch found;
                const std::string told = server.errors();
                if (!std::regex_search(told, found,
                                       std::regex("listening on http://127.0.0.1:(\\d+)/")))
                    return false;
                port = std::stoi(found[1]);
                return true;
            },
            10s))
            << server.errors();
        return port;
    }

    static Json answer(int port, const std::string& path) {
        httplib::Client client("127.0.0.1", port);
        const httplib::Result got = client.Get(path);
        if (!got || got->status != 200) return Json();
        return Json::parse(got->body);
    }

    fs::path centro_;
    fs::path norte_;
};

TEST_F(ChainCatalogue, EachTitleOnceWithTheShopsThatHaveItInAndOut) {
    BackgroundRun server(centro_, {"serve", "--database", address(), "--listen", "127.0.0.1:0"});
    const int port = serve(server);
    ASSERT_GT(port, 0);
    EXPECT_THAT(server.errors(), HasSubstr("merlanto serve: started on the chain's 2 shops"));

    const Json titanic = answer(port, "/api/movies?q=titanic");
    ASSERT_EQ(titanic["total"], 1) << titanic.dump();
    const Json& item = titanic["items"][0];
    EXPECT_EQ(item["title"], "Titanic");
    EXPECT_EQ(item["available"], true);
    EXPECT_EQ(item["shops"], Json::parse(R"([{"shop":"Centro","available":false,"code":"7"},
                                             {"shop":"Norte","available":true,"code":"70"}])"));

    // The filter by shop, and what is in at that shop.
    EXPECT_EQ(answer(port, "/api/movies?shop=Centro")["total"], 2);
    const Json inAtCentro = answer(port, "/api/movies?shop=Centro&available=1");
    ASSERT_EQ(inAtCentro["total"], 1);
    EXPECT_EQ(inAtCentro["items"][0]["title"], "Alien");
    EXPECT_EQ(answer(port, "/api/movies?q=cuervos")["items"][0]["title"], "Cría cuervos");
    EXPECT_EQ(answer(port, "/api/games")["items"][0]["shops"][0]["shop"], "Norte");
    EXPECT_EQ(answer(port, "/api/movies")["total"], 4);

    // Nothing of the members, on any page or answer.
    httplib::Client client("127.0.0.1", port);
    for (const char* path :
         {"/", "/games", "/api/movies", "/?q=titanic", "/api/movies?shop=Centro"}) {
        const httplib::Result got = client.Get(path);
        ASSERT_TRUE(got) << path;
        EXPECT_THAT(got->body, Not(HasSubstr("Secreta"))) << path;
        EXPECT_THAT(got->body, Not(HasSubstr("renter"))) << path;
    }
    server.signal(SIGTERM);
    EXPECT_EQ(server.waitForExit(), 0);
}

TEST_F(ChainCatalogue, ABrowserShowsWhereATitleIsInAndOutAndRunsNoStoredText) {
    BackgroundRun server(centro_, {"serve", "--database", address(), "--listen", "127.0.0.1:0"});
    const int port = serve(server);
    ASSERT_GT(port, 0);
    const ChromeDriver driver;
    BrowserSession browser(driver);
    browser.open("http://127.0.0.1:" + std::to_string(port) + "/?q=script");
    EXPECT_NE(browser.title(), "pwned");
    EXPECT_EQ(browser.alertText(), "");
    std::string shown;
    for (const Element& title : browser.all("h2, h3"))
        shown += browser.text(title) + "\n";
    EXPECT_THAT(shown, HasSubstr("<script>document.title='pwned'</script>"));

    // A title's details say where it is in and where it is out.
    browser.open("http://127.0.0.1:" + std::to_string(port) + "/?q=titanic");
    browser.click(browser.one("summary"));
    const std::string details = browser.text(browser.one("details"));
    EXPECT_THAT(details, HasSubstr("Disponible en\nNorte")) << details;
    EXPECT_THAT(details, HasSubstr("Alquilada en\nCentro")) << details;
}

TEST_F(ChainCatalogue, APublicationShowsAndADatabaseAwayKeepsTheLastCatalogue) {
    TestServer own;
    const std::string database = own.createDatabase();
    ASSERT_EQ(runMerlanto(centro_, {"publish", "--database", own.address(database), "--shop",
                                    "Centro", "--take-over"})
                  .status,
              0);
    BackgroundRun server(centro_,
                         {"serve", "--database", own.address(database), "--listen", "127.0.0.1:0"});
    const int port = serve(server);
    ASSERT_GT(port, 0);
    ASSERT_EQ(answer(port, "/api/movies?q=alien")["items"][0]["available"], true);

    // A rental at the counter, published: the catalogue shows it.
    rewriteRecord(
        centro_ / "nuevas.mto", 1,
        movieBytes(
            {.code = 8, .year = 1979, .renterCode = 15, .title = "Alien", .status = "Alquilada"}));
    ASSERT_EQ(runMerlanto(centro_, {"publish", "--database", own.address(database)}).status, 0);
    EXPECT_TRUE(eventually(
        [&] { return answer(port, "/api/movies?q=alien")["items"][0]["available"] == false; },
        10s));

    // The database goes away: the catalogue stays as it was, said once; it comes back.
    own.stopImmediately();
    ASSERT_TRUE(server.waitForErrors("the catalogue stays as it was")) << server.errors();
    EXPECT_EQ(answer(port, "/api/movies?q=alien")["items"][0]["available"], false);
    own.start();
    rewriteRecord(centro_ / "nuevas.mto", 1,
                  movieBytes({.code = 8, .year = 1979, .title = "Alien"}));
    ASSERT_EQ(runMerlanto(centro_, {"publish", "--database", own.address(database)}).status, 0);
    EXPECT_TRUE(eventually(
        [&] { return answer(port, "/api/movies?q=alien")["items"][0]["available"] == true; }, 15s))
        << server.errors();
    server.signal(SIGTERM);
    EXPECT_EQ(server.waitForExit(), 0);
}

}  // namespace
}  // namespace merlanto::test
