// The catalogue server beside a real counter: `merlanto serve` on the shop's folder while the
// program rents a movie in a terminal; the customers' catalogue tells it is out within a second,
// and in again within a second of its return.
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <signal.h>

#include <chrono>
#include <string>
#include <thread>

#include "cli/serve_process.h"
#include "e2e/tmux_session.h"
#include "store/records.h"
#include "support/record_builders.h"
#include "support/record_files.h"
#include "support/test_folder.h"

namespace merlanto::test {
namespace {

using namespace std::chrono_literals;

// How long after `since` the catalogue first says Titanic is `wanted` ("in" or "out").
std::chrono::milliseconds untilTheCatalogueSays(httplib::Client& client, const std::string& wanted,
                                                std::chrono::steady_clock::time_point since) {
    // Asks the server again and again until the answer matches. The time returned includes the
    // requests themselves, so it is an upper bound on the catalogue's delay.
    for (;;) {
        // A request that fails or is not answered with 200 counts as "not yet" and is tried again.
        const httplib::Result result = client.Get("/api/movies?q=titanic");
        if (result && result->status == 200) {
            const nlohmann::json page = nlohmann::json::parse(result->body);
            const bool available = page["items"].at(0)["available"];
            if ((available ? "in" : "out") == wanted) break;
        }
        // Giving up does not report an error here: the time returned is then over five seconds,
        // which fails the callers' one-second limits.
        if (std::chrono::steady_clock::now() - since > 5s) break;
        std::this_thread::sleep_for(5ms);
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 since);
}

// Movie 7 goes from in to out and back while the server keeps running, so each change has to be
// noticed without a restart.
TEST(CatalogueBesideTheCounter, ARentalAtTheCounterShowsWithinASecond) {
    // Both files exist before either program starts: the server needs the movie to list, and the
    // rental needs member 15 to rent it to.
    TestFolder folder;
    writeRecords<MovieRecord>(folder.path() / "nuevas.mto",
                              {movie({.code = 7, .title = "Titanic"})});
    writeRecords<MemberRecord>(folder.path() / "socios.mto",
                               {member({.name = "Ana Lopez", .code = 15})});
    // Port 0 lets the system pick a free one, so parallel runs do not collide. The number is known
    // once the server has started, hence the wait for it.
    ServeProcess serve(folder.path(), {"--listen", "127.0.0.1:0"});
    const std::optional<int> port = serve.waitForPort();
    ASSERT_TRUE(port) << serve.errors();
    httplib::Client client("127.0.0.1", *port);
    // Confirms the starting state. Without it, a catalogue stuck on "out" would pass the rental
    // check further down.
    ASSERT_LT(untilTheCatalogueSays(client, "in", std::chrono::steady_clock::now()), 1000ms);

    // The counter works on the same folder as the server, and the record files there are what
    // joins the two.
    TmuxSession session(folder.path());
    ASSERT_TRUE(session.waitForMenuBar());
    ASSERT_TRUE(session.choose("Cambios", " Alquilar pelicula"));
    ASSERT_TRUE(session.waitFor("Introduzca el n° de pelicula a alquilar"));
    session.line("7");
    ASSERT_TRUE(session.waitFor(" ¿Alquilar? (S/N)"));
    session.text("s");
    ASSERT_TRUE(session.waitFor("Introduzca el codigo de socio"));
    session.line("15");
    ASSERT_TRUE(session.waitFor("¿Alquilar la pelicula Titanic a este so"));
    session.line("s");
    ASSERT_TRUE(session.waitFor(" PULSE UNA TECLA PARA CONTINUAR"));
    // One key leaves the member's page and the other ends the member step; the rental's result
    // appears after both.
    session.keys("Space Space");
    ASSERT_TRUE(session.waitFor("Alquilada Pelicula alquilada"));
    // The clock starts once the counter has reported the rental. Reading the file next proves the
    // new status is already on disk, so the delay measured afterwards is the catalogue's.
    const auto rented = std::chrono::steady_clock::now();
    ASSERT_EQ(readRecords<MovieRecord>(folder.path() / "nuevas.mto")[0].status.view(), "Alquilada");
    EXPECT_LT(untilTheCatalogueSays(client, "out", rented), 1000ms);
    session.keys("Space");
    ASSERT_TRUE(session.waitForMenusClosed());

    ASSERT_TRUE(session.choose("Cambios", " Devolver pelicula"));
    ASSERT_TRUE(session.waitFor("Introduzca el n° de pelicula a devolver"));
    session.line("7");
    ASSERT_TRUE(session.waitFor(" ¿Devolver? (S/N)"));
    session.text("s");
    ASSERT_TRUE(session.waitFor("Disponible Pelicula devuelta"));
    // Same order as for the rental: take the time, check the file, then wait for the catalogue to
    // follow.
    const auto returned = std::chrono::steady_clock::now();
    ASSERT_EQ(readRecords<MovieRecord>(folder.path() / "nuevas.mto")[0].status.view(),
              "Disponible");
    EXPECT_LT(untilTheCatalogueSays(client, "in", returned), 1000ms);
    session.keys("Space");
    ASSERT_TRUE(session.waitForMenusClosed());
    // M-e is tmux's notation for Alt+E, which leaves the program from the menu bar.
    session.keys("M-e");
    EXPECT_EQ(session.waitForExit(), 0);

    // The server must treat SIGTERM as a normal request to stop and exit with 0, not die from the
    // signal.
    serve.signal(SIGTERM);
    EXPECT_EQ(serve.waitForExit(), 0) << serve.errors();
}

}  // namespace
}  // namespace merlanto::test
