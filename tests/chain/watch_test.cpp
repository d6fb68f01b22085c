// publish --watch as a service runs it: it follows the folder, waits out a database that went away
// and publishes all it missed once it is back, telling the outage once; one watcher per shop; it
// ends on SIGTERM or SIGINT with status 0. And two real counters renting and returning in tmux
// while it runs: once they stop, the database holds the folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "chain/background_run.h"
#include "chain/chain_test.h"
#include "e2e/process_watch.h"
#include "e2e/tmux_session.h"
#include "store/records.h"
#include "support/record_builders.h"
#include "support/record_files.h"

namespace merlanto::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::HasSubstr;

// Each test starts publish --watch in a BackgroundRun, changes the shop's folder and polls with
// catchesUp, since the watcher publishes in its own time. The comparison covers the whole shop, so
// the tests need not say which rows a change should touch.
class PublishWatch : public ChainTest {
  protected:
    // Whether the database comes to hold the folder.
    bool catchesUp(const fs::path& shop, SqlSession& database, const std::string& name = "Centro") {
        // The differences are worked out afresh at each poll, because both the folder and the
        // database may have moved on since the last one. After ten seconds it gives up and returns
        // false, and the callers then print watcher.errors().
        return eventually([&] { return chainDifferences(database, name, shop).empty(); }, 10s);
    }
};

// Counts overlapping matches too, as each search resumes one character after the last hit: "aa" is
// found twice in "aaa".
std::size_t timesIn(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST_F(PublishWatch, ItFollowsTheFolderAndEndsOnASignal) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
        // Both rounds publish a shop called Centro to the same database, so the second would meet
        // the first one's rows if the schema stayed.
        sql().query("DROP SCHEMA IF EXISTS merlanto CASCADE");
        const fs::path shop = folder(signal == SIGTERM ? "term" : "int");
        writeShop(shop, 80, 3, 5, 10);
        BackgroundRun watcher(shop,
                              {"publish", "--watch", "--shop", "Centro", "--database", address()});
        ASSERT_TRUE(catchesUp(shop, sql())) << watcher.errors();

        rewriteRecord(shop / "nuevas.mto", 40,
                      movieBytes({.code = 1040, .renterCode = 16, .status = "Alquilada"}));
        appendBytes(shop / "merlanto.log", "{\"time\":\"2026-03-03T10:00:00+01:00\"}\n");
        ASSERT_TRUE(catchesUp(shop, sql())) << watcher.errors();

        watcher.signal(signal);
        EXPECT_EQ(watcher.waitForExit(), 0);
        // The rental's record and its line, in one publication or in two.
        EXPECT_THAT(watcher.errors(), HasSubstr("published the shop Centro: 1 movie"));
        // writeShop gave the log ten lines, so the appended one is number 11. The newline in the
        // pattern pins the number to the end of the message's line.
        EXPECT_THAT(watcher.errors(), HasSubstr("history line 11\n"));
        EXPECT_THAT(watcher.errors(),
                    HasSubstr(signal == SIGTERM ? "stopped on SIGTERM" : "stopped on SIGINT"));
    }
}

TEST_F(PublishWatch, ADatabaseThatGoesAwayIsWaitedForAndToldOnce) {
    // A server of the test's own, since stopping the one behind sql() would leave the fixture
    // without its database.
    TestServer own;
    const std::string database = own.createDatabase();
    const fs::path shop = folder("centro");
    writeShop(shop, 30, 2, 4, 5);
    BackgroundRun watcher(
        shop, {"publish", "--watch", "--shop", "Centro", "--database", own.address(database)});
    {
        SqlSession before(own.address(database));
        ASSERT_TRUE(catchesUp(shop, before)) << watcher.errors();
    }

    own.stopImmediately();
    appendBytes(shop / "merlanto.log", "{\"time\":\"2026-03-03T10:00:00+01:00\"}\n");
    // The outage has to be noticed before the server returns, or there would be no message to
    // count at the end.
    ASSERT_TRUE(watcher.waitForErrors("trying again until it answers (nothing is lost)"))
        << watcher.errors();
    // The server stays away for a few of the watcher's tries, and the shop goes on meanwhile.
    for (int rental = 0; rental < 3; ++rental) {
        std::this_thread::sleep_for(500ms);
        appendBytes(shop / "merlanto.log", "{\"time\":\"2026-03-03T11:00:00+01:00\"}\n");
    }
    // With this movie the shop holds 31, and the log holds 5 + 1 + 3 = 9 lines. The last four
    // lines and the movie were written while the server was down.
    const auto added = movieBytes({.code = 77, .title = "Nueva"});
    appendBytes(shop / "nuevas.mto", std::string(added.begin(), added.end()));
    own.start();
    SqlSession after(own.address(database));
    ASSERT_TRUE(catchesUp(shop, after)) << watcher.errors();
    EXPECT_THAT(watcher.errors(), HasSubstr("publishing again to the database " + database));

    watcher.signal(SIGTERM);
    EXPECT_EQ(watcher.waitForExit(), 0);
    const std::string told = watcher.errors();
    EXPECT_EQ(timesIn(told, "trying again"), 1u) << told;
    // The outage may show on an open connection or on a new attempt to connect, so either wording
    // will do, but just one of them, once.
    EXPECT_EQ(timesIn(told, "lost the connection") + timesIn(told, "cannot reach"), 1u) << told;
}

TEST_F(PublishWatch, ASecondWatcherOfTheShopIsRefused) {
    const fs::path shop = folder("centro");
    writeShop(shop, 5, 1, 1, 2);
    BackgroundRun first(shop, {"publish", "--watch", "--shop", "Centro", "--database", address()});
    // The first watcher must already hold the shop when the second starts, or the second might be
    // the one that gets it.
    ASSERT_TRUE(catchesUp(shop, sql())) << first.errors();
    BackgroundRun second(shop, {"publish", "--watch", "--database", address()});
    EXPECT_EQ(second.waitForExit(), 1);
    EXPECT_THAT(second.errors(), HasSubstr("merlanto publish: the shop Centro is being published "
                                           "by another publisher right now"));
    // The first goes on.
    appendBytes(shop / "merlanto.log", "{}\n");
    EXPECT_TRUE(catchesUp(shop, sql())) << first.errors();
    first.signal(SIGTERM);
    EXPECT_EQ(first.waitForExit(), 0);
}

// A movie rented and given back at a counter, as its shop keeper does it.
void rentAndReturn(TmuxSession& counter, const std::string& code, const std::string& member,
                   const std::string& title) {
    // Keys are sent only once the prompt they answer is on the screen. A failed ASSERT leaves this
    // function only, so the rest of the round is skipped while the calling loop goes on.
    ASSERT_TRUE(counter.choose("Cambios", " Alquilar pelicula"));
    ASSERT_TRUE(counter.waitFor("Introduzca el n° de pelicula a alquilar"));
    counter.line(code);
    ASSERT_TRUE(counter.waitFor(" ¿Alquilar? (S/N)"));
    counter.text("s");
    ASSERT_TRUE(counter.waitFor("Introduzca el codigo de socio"));
    counter.line(member);
    ASSERT_TRUE(counter.waitFor("¿Alquilar la pelicula " + title));
    counter.line("s");
    ASSERT_TRUE(counter.waitFor(" PULSE UNA TECLA PARA CONTINUAR"));
    counter.keys("Space Space");
    ASSERT_TRUE(counter.waitFor("Alquilada Pelicula alquilada"));
    counter.keys("Space");
    ASSERT_TRUE(counter.waitForMenusClosed());
    ASSERT_TRUE(counter.choose("Cambios", " Devolver pelicula"));
    ASSERT_TRUE(counter.waitFor("Introduzca el n° de pelicula a devolver"));
    counter.line(code);
    ASSERT_TRUE(counter.waitFor(" ¿Devolver? (S/N)"));
    counter.text("s");
    ASSERT_TRUE(counter.waitFor("Disponible Pelicula devuelta"));
    counter.keys("Space");
    ASSERT_TRUE(counter.waitForMenusClosed());
}

TEST_F(PublishWatch, TwoCountersRentingAndReturningArePublishedWhole) {
    const fs::path shop = folder("centro");
    writeRecords(shop / "nuevas.mto",
                 std::vector<MovieRecord>{movie({.code = 7, .title = "Titanic"}),
                                          movie({.code = 8, .title = "Alien"})});
    writeRecords(shop / "socios.mto",
                 std::vector<MemberRecord>{member({.name = "Ana Lopez", .code = 15}),
                                           member({.name = "Luis Gil", .code = 16})});
    BackgroundRun watcher(shop,
                          {"publish", "--watch", "--shop", "Centro", "--database", address()});
    TmuxSession first(shop);
    TmuxSession second(shop);
    ASSERT_TRUE(first.waitForMenuBar());
    ASSERT_TRUE(second.waitForMenuBar());
    // Both counters at work at once, each on its own movie.
    {
        // A jthread joins when it is destroyed, so the closing brace waits for both counters to
        // finish their rounds before either is told to quit.
        const std::jthread atFirst([&] {
            for (int round = 0; round < 3; ++round)
                rentAndReturn(first, "7", "15", "Titanic");
        });
        const std::jthread atSecond([&] {
            for (int round = 0; round < 3; ++round)
                rentAndReturn(second, "8", "16", "Alien");
        });
    }
    first.keys("M-e");
    second.keys("M-e");
    EXPECT_EQ(first.waitForExit(), 0);
    EXPECT_EQ(second.waitForExit(), 0);
    ASSERT_TRUE(catchesUp(shop, sql())) << watcher.errors() << differences("Centro", shop);
    // Two counters, three rounds each, one line for the rental and one for the return: 2 x 3 x 2 =
    // 12.
    EXPECT_EQ(sql().value("SELECT count(*) FROM merlanto.history_lines"), "12");
    watcher.signal(SIGTERM);
    EXPECT_EQ(watcher.waitForExit(), 0);
}

}  // namespace
}  // namespace merlanto::test
