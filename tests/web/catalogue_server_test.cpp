// The catalogue server on a loopback port, met as clients meet it: whole requests and broken
// ones, slow, pipelined, too many at once, and a rental at a counter while it serves.
#include "web/catalogue_server.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "raw_connection.h"
#include "reading/catalogue_shop.h"
#include "served_shop.h"
#include "store/file_steps.h"
#include "store/records.h"
#include "support/record_builders.h"
#include "support/record_files.h"
#include "support/test_folder.h"

namespace merlanto::test {
namespace {

using namespace std::chrono_literals;

// Every test starts from the same files: Titanic available, Alien rented and one game. SetUp
// writes them before the test body starts its server, so the first answer already shows them.
// Tests that need other limits change a copy of the settings before they build the server.
class Served : public testing::Test {
  protected:
    void SetUp() override {
        writeRecords<MovieRecord>(MOVIES_FILE,
                                  {movie({.code = 7, .title = "Titanic"}),
                                   movie({.code = 8, .title = "Alien", .status = "Alquilada"})});
        writeRecords<GameRecord>(GAMES_FILE, {game({.name = "Tetris", .code = 3})});
    }

    // Each call opens a connection of its own and drops it on return. The extra text must be whole
    // header lines, each with its own line end, because only the closing blank line is added here.
    std::string get(int port, const std::string& target, const std::string& extra = "") {
        RawConnection connection(port);
        connection.send("GET " + target + " HTTP/1.1\r\nHost: shop\r\n" + extra + "\r\n");
        return connection.readAnswer();
    }

    // As a member of the fixture the folder exists before SetUp writes into it, and it outlives
    // the server, which is local to the test body.
    TestFolder folder;
};

TEST_F(Served, EveryAnswerCarriesTheProtectiveHeaders) {
    ServedShop shop;
    // A page, an API answer, an unknown path and a bad page number: refusals must carry the
    // headers just as good answers do.
    for (const std::string target : {"/", "/api/movies", "/nada", "/?page=x"}) {
        const std::string answer = get(shop.port(), target);
        EXPECT_EQ(headerOf(answer, "X-Content-Type-Options"), "nosniff") << target;
        EXPECT_EQ(headerOf(answer, "Referrer-Policy"), "no-referrer") << target;
        // Only this part of the policy is looked for, so further directives can be added without
        // touching the test.
        EXPECT_NE(headerOf(answer, "Content-Security-Policy").find("default-src 'none'"),
                  std::string::npos)
            << target;
    }
    EXPECT_EQ(statusOf(get(shop.port(), "/nada")), 404);
}

TEST_F(Served, APhoneThatReloadsGets304UntilTheShelfChanges) {
    ServedShop shop;
    const std::string first = get(shop.port(), "/");
    ASSERT_EQ(statusOf(first), 200);
    const std::string tag = headerOf(first, "ETag");
    ASSERT_FALSE(tag.empty());
    // The tag is sent back exactly as it came, quotes included, since the server compares it with
    // the current one.
    const std::string again = get(shop.port(), "/", "If-None-Match: " + tag + "\r\n");
    EXPECT_EQ(statusOf(again), 304);
    EXPECT_EQ(bodyOf(again), "");

    // A rental at a counter: the same question gets the new page.
    MovieRecord buffer;
    // The scan stops at the first record, Titanic, after its status is changed in the buffer and
    // written back over the old one.
    scanRecords(MOVIES_FILE, buffer, [&](MovieScan& scan) {
        buffer.status.assign(MOVIE_RENTED);
        EXPECT_TRUE(scan.rewriteInPlace());
        return ScanStep::stop;
    });
    std::string later;
    // The server notices the change a little later, so the question is repeated until the answer
    // is no longer 304 or two seconds have passed.
    const auto until = std::chrono::steady_clock::now() + 2s;
    do {
        later = get(shop.port(), "/", "If-None-Match: " + tag + "\r\n");
    } while (statusOf(later) == 304 && std::chrono::steady_clock::now() < until);
    EXPECT_EQ(statusOf(later), 200);
    EXPECT_NE(bodyOf(later).find("Alquilada"), std::string::npos);
}

TEST_F(Served, HeadGivesTheHeadOnly) {
    ServedShop shop;
    RawConnection connection(shop.port());
    // Both requests go out in one send, so the second is already waiting when the first is
    // answered.
    connection.send(
        "HEAD / HTTP/1.1\r\nHost: shop\r\n\r\nGET /health HTTP/1.1\r\nHost: shop\r\n\r\n");
    const std::string head = connection.readHead();
    EXPECT_EQ(statusOf(head), 200);
    // A HEAD answer still states the length of the page it leaves out; a length near zero would
    // mean that the page was never made.
    EXPECT_GT(std::stoul(headerOf(head, "Content-Length")), 1000u);
    EXPECT_EQ(bodyOf(head), "");
    // The next answer on the connection is the next request's, not the page's body.
    const std::string health = connection.readAnswer();
    EXPECT_EQ(statusOf(health), 200);
    EXPECT_EQ(bodyOf(health), "ok");
}

TEST_F(Served, ARequestInPiecesAndLateIsAnswered) {
    ServedShop shop;
    RawConnection connection(shop.port());
    // The cuts fall inside the method, the path, the query and a header, and even between the two
    // characters of a line end, so a parser that expects whole lines in one read would fail.
    for (const std::string piece :
         {"GE", "T /api/mov", "ies?q=ali", "en HTTP/1.1\r", "\nHost: s", "hop\r\n", "\r\n"}) {
        connection.send(piece);
        // The pauses make it likely that each piece arrives by itself. Seven of them add about 210
        // ms, which has to stay below the request timeout of the test settings.
        std::this_thread::sleep_for(30ms);
    }
    const std::string answer = connection.readAnswer();
    ASSERT_EQ(statusOf(answer), 200);
    const nlohmann::json page = nlohmann::json::parse(bodyOf(answer));
    // Only Alien matches, and SetUp wrote it as rented, hence the false below.
    EXPECT_EQ(page["total"], 1);
    EXPECT_EQ(page["items"][0]["title"], "Alien");
    EXPECT_EQ(page["items"][0]["available"], false);
}

TEST_F(Served, OnlyGetAndHeadAreAnswered) {
    ServedShop shop;
    for (const std::string method : {"POST", "PUT", "DELETE", "PATCH", "OPTIONS"}) {
        RawConnection connection(shop.port());
        // The body is exactly the five bytes announced, so the method alone is the reason for the
        // refusal.
        connection.send(method + " / HTTP/1.1\r\nHost: shop\r\nContent-Length: 5\r\n\r\nx=1&y");
        std::string answer;
        // The body is never read, so the connection ends after the refusal.
        ASSERT_TRUE(connection.readUntilClosed(answer)) << method;
        EXPECT_EQ(statusOf(answer), 405) << method;
        EXPECT_EQ(headerOf(answer, "Allow"), "GET, HEAD");
    }
    EXPECT_EQ(statusOf(get(shop.port(), "/")), 200);
    // The log names the client and the request line, which is what a shop has to go by when it
    // looks into a refusal.
    EXPECT_TRUE(shop.waitForLog("refused 405 from 127.0.0.1:"));
    EXPECT_TRUE(shop.waitForLog(": POST / HTTP/1.1"));
    // A word that is no method at all is a bad request.
    RawConnection connection(shop.port());
    connection.send("BREW /pot HTTP/1.1\r\nHost: shop\r\n\r\n");
    EXPECT_EQ(statusOf(connection.readAnswer()), 400);
}

TEST_F(Served, AGetWithABodyIsRefusedAndTheConnectionEnds) {
    ServedShop shop;
    RawConnection connection(shop.port());
    // What follows the head would be read as a second request if the connection went on.
    connection.send(
        "GET / HTTP/1.1\r\nHost: shop\r\nContent-Length: 36\r\n\r\n"
        "GET /health HTTP/1.1\r\nHost: x\r\n\r\n");
    std::string answer;
    ASSERT_TRUE(connection.readUntilClosed(answer));
    EXPECT_EQ(statusOf(answer), 400);
    // A blank line followed by "ok" is what an answer to the health request would look like, so
    // finding it would mean the body had been taken for a request.
    EXPECT_EQ(answer.find("\r\n\r\nok"), std::string::npos);
}

TEST_F(Served, OverlongRequestsGetAShortRefusal) {
    ServedShop shop;
    // Over the catalogue's bound, and over the whole head's.
    for (const std::size_t length : {9'000ul, 40'000ul}) {
        RawConnection connection(shop.port());
        connection.send("GET /?q=" + std::string(length, 'a') + " HTTP/1.1\r\nHost: shop\r\n\r\n");
        const std::string answer = connection.readAnswer();
        EXPECT_EQ(statusOf(answer), 414) << length;
        EXPECT_EQ(bodyOf(answer), "La dirección es demasiado larga\n") << length;
    }
    RawConnection connection(shop.port());
    std::string headers;
    // Each line is 74 to 76 bytes long, so the headers come to about 30,000 bytes while the
    // address stays short. The refusal is therefore 400 and not the 414 of a long address.
    for (int i = 0; i < 400; ++i)
        headers += "X-Filler-" + std::to_string(i) + ": " + std::string(60, 'b') + "\r\n";
    connection.send("GET / HTTP/1.1\r\nHost: shop\r\n" + headers + "\r\n");
    std::string answer;
    ASSERT_TRUE(connection.readUntilClosed(answer));
    EXPECT_EQ(statusOf(answer), 400);
    EXPECT_EQ(bodyOf(answer), "Petición no válida\n");
}

TEST_F(Served, ASlowClientIsDroppedAndHoldsNobodyElse) {
    ServeSettings settings = testSettings();
    // A short timeout keeps the test quick; it must stay well under the two seconds allowed below.
    settings.limits.requestTimeout = 400ms;
    ServedShop shop(settings);
    RawConnection slow(shop.port());
    // The head breaks off inside a header, so the server can only wait for the rest.
    slow.send("GET / HTTP/1.1\r\nHost: sh");
    const auto start = std::chrono::steady_clock::now();
    // Meanwhile others are served.
    EXPECT_EQ(statusOf(get(shop.port(), "/health")), 200);
    std::string got;
    ASSERT_TRUE(slow.readUntilClosed(got, 3s));
    // The connection is closed without any answer, since no whole request ever came.
    EXPECT_EQ(got, "");
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    EXPECT_TRUE(shop.waitForLog("the request did not come whole in time: GET / HTTP/1.1"));
}

TEST_F(Served, AnIdleConnectionIsClosedAfterItsTime) {
    ServeSettings settings = testSettings();
    // This limit concerns the time between requests, so the test first completes one and then
    // stays silent.
    settings.limits.idleTimeout = 300ms;
    ServedShop shop(settings);
    RawConnection idle(shop.port());
    idle.send("GET /health HTTP/1.1\r\nHost: shop\r\n\r\n");
    EXPECT_EQ(statusOf(idle.readAnswer()), 200);
    std::string rest;
    EXPECT_TRUE(idle.readUntilClosed(rest, 3s));
    EXPECT_EQ(rest, "");
}

TEST_F(Served, TooManyConnectionsOfOneClientGet503AtOnce) {
    ServeSettings settings = testSettings();
    settings.limits.perClient = 2;
    ServedShop shop(settings);
    RawConnection first(shop.port());
    RawConnection second(shop.port());
    first.send("GET /health HTTP/1.1\r\nHost: shop\r\n\r\n");
    second.send("GET /health HTTP/1.1\r\nHost: shop\r\n\r\n");
    // Reading both answers first makes sure that the two connections are taken and counted before
    // the third one arrives.
    EXPECT_EQ(statusOf(first.readAnswer()), 200);
    EXPECT_EQ(statusOf(second.readAnswer()), 200);
    RawConnection third(shop.port());
    std::string refused;
    // The third connection sends nothing: the refusal comes on connecting, without waiting for a
    // request.
    ASSERT_TRUE(third.readUntilClosed(refused, 2s));
    EXPECT_EQ(statusOf(refused), 503);
    EXPECT_EQ(headerOf(refused, "Retry-After"), "1");
    EXPECT_TRUE(shop.waitForLog("refused 503 from 127.0.0.1:"));
    // The two it serves are served on.
    first.send("GET /health HTTP/1.1\r\nHost: shop\r\n\r\n");
    EXPECT_EQ(statusOf(first.readAnswer()), 200);
}

TEST_F(Served, AWaitingConnectionIsServedOnceAnIdleOneGivesWay) {
    ServeSettings settings = testSettings();
    // With a single worker, a connection kept open for its next request would block everyone else
    // unless it is given up.
    settings.workers = 1;
    ServedShop shop(settings);
    RawConnection idle(shop.port());
    idle.send("GET /health HTTP/1.1\r\nHost: shop\r\n\r\n");
    // Once this answer is read, the worker is known to be holding this connection.
    EXPECT_EQ(statusOf(idle.readAnswer()), 200);
    // The only worker holds the idle connection; the next one waits, then takes its place.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(statusOf(get(shop.port(), "/health")), 200);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
}

TEST_F(Served, StoppingFinishesTheRequestInFlight) {
    ServedShop shop;
    RawConnection connection(shop.port());
    connection.send("GET /health HTTP/1.1\r\nHost: shop\r\n\r\n");
    // The first answer proves that the connection has been taken up, so the half request that
    // follows belongs to a served connection and not to one still waiting.
    ASSERT_EQ(statusOf(connection.readAnswer()), 200);
    connection.send("GET /api/games HTTP/1.1\r\nHost: sh");
    // The stop runs on its own thread because the test must still send the rest of the request
    // while the stop is under way.
    std::thread stopping([&] { shop.stop(); });
    // The rest of the request comes after the stop began.
    ASSERT_TRUE(waitUntilRefused(shop.port()));
    connection.send("op\r\n\r\n");
    std::string answer;
    // The server ends the connection after this answer, although the client did not ask for that.
    ASSERT_TRUE(connection.readUntilClosed(answer));
    EXPECT_EQ(statusOf(answer), 200);
    EXPECT_EQ(nlohmann::json::parse(bodyOf(answer))["items"][0]["name"], "Tetris");
    stopping.join();
    EXPECT_TRUE(shop.endedOnStop());
    // After the stop nothing listens on the port, so the constructor fails to connect and throws.
    EXPECT_THROW(RawConnection{shop.port()}, std::runtime_error);
}

TEST_F(Served, ARentalOrANewMovieShowsWithinASecond) {
    ServedShop shop;
    httplib::Client client("127.0.0.1", shop.port());
    // Gives one word for the state of Titanic: "in", "out", "none" if nothing matches, or "no
    // answer". The total is checked first because there is no first item in an empty list.
    auto availability = [&] {
        const httplib::Result result = client.Get("/api/movies?q=titanic");
        if (!result || result->status != 200) return std::string("no answer");
        const nlohmann::json page = nlohmann::json::parse(result->body);
        return page["total"] == 0 ? std::string("none")
                                  : std::string(page["items"][0]["available"] ? "in" : "out");
    };
    ASSERT_EQ(availability(), "in");
    // The rental rewrites the record in place: the file keeps its length.
    MovieRecord buffer;
    // The clock starts before the file is written, so the measured time covers the write as well
    // as the server's noticing it.
    const auto rented = std::chrono::steady_clock::now();
    scanRecords(MOVIES_FILE, buffer, [&](MovieScan& scan) {
        buffer.status.assign(MOVIE_RENTED);
        EXPECT_TRUE(scan.rewriteInPlace());
        return ScanStep::stop;
    });
    // The loop waits up to three seconds although one is the limit, so a failure tells a change
    // that came late from one that never showed.
    while (availability() == "in" && std::chrono::steady_clock::now() - rented < 3s)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(availability(), "out");
    EXPECT_LT(std::chrono::steady_clock::now() - rented, 1s);

    const auto added = std::chrono::steady_clock::now();
    // Appending makes the file longer, the other way a file changes. "Titanic II" also matches the
    // question, so the total goes from 1 to 2.
    appendRecord(MOVIES_FILE, movie({.code = 9, .title = "Titanic II"}));
    std::string total;
    while (std::chrono::steady_clock::now() - added < 3s) {
        const httplib::Result result = client.Get("/api/movies?q=titanic");
        total = nlohmann::json::parse(result->body)["total"].dump();
        if (total == "2") break;
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(total, "2");
    EXPECT_LT(std::chrono::steady_clock::now() - added, 1s);
}

// The threads under a bounded load while a counter rents, returns and adds movies: every
// request is answered whole, and the last change shows (the thread sanitizer's build runs this
// too).
TEST_F(Served, ABoundedLoadWhileTheFilesChangeIsAnsweredWhole) {
    ServeSettings settings = testSettings();
    // Six clients share four workers, so connections also have to wait for their turn.
    settings.workers = 4;
    // The refresh comes every 5 ms and the counter writes about every 2 ms, so the files are often
    // read while they are changing.
    settings.refreshEvery = 5ms;
    ServedShop shop(settings);
    std::atomic<bool> changing{true};
    std::thread counter([&] {
        MovieRecord buffer;
        for (int round = 0; changing; ++round) {
            scanRecords(MOVIES_FILE, buffer, [&](MovieScan& scan) {
                // Even rounds rent the first movie and odd rounds return it, so the record keeps
                // changing without growing the file.
                buffer.status.assign(round % 2 == 0 ? MOVIE_RENTED : MOVIE_AVAILABLE);
                EXPECT_TRUE(scan.rewriteInPlace());
                return ScanStep::stop;
            });
            // Rounds 0, 5, 10 and so on add a movie with code 100, 105, 110, which keeps the codes
            // distinct and gives the "nueva" question a growing result.
            if (round % 5 == 0)
                appendRecord(MOVIES_FILE, movie({.code = 100 + round, .title = "Nueva"}));
            std::this_thread::sleep_for(2ms);
        }
    });
    std::atomic<int> answered{0};
    std::vector<std::thread> clients;
    clients.reserve(6);
    for (int c = 0; c < 6; ++c) {
        clients.emplace_back([&, c] {
            httplib::Client client("127.0.0.1", shop.port());
            // Clients 0, 2 and 4 reuse their connection, while 1, 3 and 5 open a new one for each
            // request, so both ways are under load together.
            client.set_keep_alive(c % 2 == 0);
            for (int n = 0; n < 60; ++n) {
                const char* target = n % 3 == 0   ? "/"
                                     : n % 3 == 1 ? "/api/movies?q=nueva"
                                                  : "/games";
                const httplib::Result result = client.Get(target);
                // Only a 200 with a body counts, so a single refusal or broken answer leaves the
                // sum below 360.
                if (result && result->status == 200 && !result->body.empty()) ++answered;
            }
        });
    }
    for (std::thread& client : clients)
        client.join();
    // The counter stops only after every client has finished, so the files keep changing for the
    // whole load.
    changing = false;
    counter.join();
    EXPECT_EQ(answered, 6 * 60);
}

TEST_F(Served, AFileThatCannotBeReadLeavesTheCatalogueAsItWas) {
    ServedShop shop;
    std::filesystem::rename(MOVIES_FILE, "aside.mto");
    // A folder under the file's name makes the path exist while no records can be read from it,
    // which is a failure to read and not merely an empty shop.
    std::filesystem::create_directory(MOVIES_FILE);
    // Waiting for this line makes sure that the failed refresh has happened before the catalogue
    // is asked.
    EXPECT_TRUE(shop.waitForLog("nuevas.mto; the catalogue stays as it was"));
    httplib::Client client("127.0.0.1", shop.port());
    const httplib::Result result = client.Get("/api/movies");
    ASSERT_TRUE(result);
    // Both movies from SetUp are still there: a failed read must not empty the catalogue.
    EXPECT_EQ(nlohmann::json::parse(result->body)["total"], 2);
    std::filesystem::remove(MOVIES_FILE);
    std::filesystem::rename("aside.mto", MOVIES_FILE);
    // The recovery is logged too, which shows that the server kept trying after the failure.
    EXPECT_TRUE(shop.waitForLog("the catalogue reads the shop's files again"));
}

TEST(ServedAddress, ABusyPortIsAClearError) {
    TestFolder folder;
    ServedShop shop;
    ServeSettings same = testSettings();
    // The first server's actual port is taken over, so the clash is certain whichever port it was
    // given.
    same.port = std::to_string(shop.port());
    ShopCatalogue catalogue;
    try {
        // Listening starts in the constructor, so the error comes from here, and the two callbacks
        // are only there to fill the parameters.
        CatalogueServer second(
            same, catalogue, [](const std::string&) {},
            [](int, const std::string&) { return std::string(); });
        ADD_FAILURE() << "a second server listened on the same port";
    } catch (const ServeError& error) {
        // The whole text is compared: it has to name the address and port and end with the
        // system's own reason.
        EXPECT_EQ(std::string(error.what()),
                  "cannot listen on 127.0.0.1:" + same.port + ": Address already in use");
    }
}

}  // namespace
}  // namespace merlanto::test
