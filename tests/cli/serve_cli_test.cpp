// merlanto serve as a shop keeper starts it: what it says on standard error, its answers, and
// how SIGINT and SIGTERM end it (the request in flight answered, status 0).
#include <gtest/gtest.h>
#include <httplib.h>

#include <signal.h>

#include <chrono>
#include <regex>
#include <string>
#include <thread>

#include "cli_run.h"
#include "serve_process.h"
#include "store/file_steps.h"
#include "support/record_builders.h"
#include "support/record_files.h"
#include "support/test_folder.h"
#include "web/raw_connection.h"

namespace merlanto::test {
namespace {

// Runs the built program's serve command against a one-film shop folder and checks what a shop
// keeper would see. Tests that need a running server start a ServeProcess on port 0, learn the
// port the system chose from the listening line on standard error, and only then connect to it.
// Runs expected to fail go through runMerlanto, which gives back the exit status and the error
// text. The folder holding the film is the state a test's processes share.
class Serve : public testing::Test {
  protected:
    void SetUp() override {
        writeRecords<MovieRecord>(MOVIES_FILE, {movie({.code = 7, .title = "Titanic"})});
    }
    TestFolder folder;
};

TEST_F(Serve, SaysWhereItListensAndEndsCleanlyOnEitherSignal) {
    // A fresh server is started for each signal, so the errors checked at the end hold one run
    // only.
    for (const int signal : {SIGTERM, SIGINT}) {
        ServeProcess serve(folder.path(), {"--listen", "127.0.0.1:0"});
        const std::optional<int> port = serve.waitForPort();
        ASSERT_TRUE(port) << serve.errors();
        httplib::Client client("127.0.0.1", *port);
        const httplib::Result health = client.Get("/health");
        ASSERT_TRUE(health);
        EXPECT_EQ(health->body, "ok");
        // This refusal is also what puts the "refused 404" line into the expected errors below;
        // the answered requests add no line there.
        EXPECT_EQ(client.Get("/nada")->status, 404);

        // A request begun before the signal is answered after it. The connection is in service
        // once its first request is answered.
        RawConnection inFlight(*port);
        inFlight.send("GET /health HTTP/1.1\r\nHost: shop\r\n\r\n");
        EXPECT_EQ(statusOf(inFlight.readAnswer()), 200);
        // The cut falls inside the header name, so the server cannot have a whole request when the
        // signal arrives.
        inFlight.send("GET /api/movies HTTP/1.1\r\nHo");
        serve.signal(signal);
        // The rest of the request comes once the stop has begun.
        ASSERT_TRUE(waitUntilRefused(*port)) << serve.errors();
        // Completes "Ho" to "Host: shop"; the empty line after it ends the headers and lets the
        // request be answered.
        inFlight.send("st: shop\r\n\r\n");
        const std::string answer = inFlight.readAnswer();
        EXPECT_EQ(statusOf(answer), 200) << answer;
        EXPECT_NE(bodyOf(answer).find("Titanic"), std::string::npos);

        // A process killed by the signal itself would give 128 plus its number here, 143 for
        // SIGTERM or 130 for SIGINT, so 0 shows that the program ended on its own.
        EXPECT_EQ(serve.waitForExit(), 0) << serve.errors();
        const std::string name = signal == SIGTERM ? "SIGTERM" : "SIGINT";
        const std::string errors = serve.errors();
        const std::string expected =
            "merlanto serve: started on the shop in " + folder.path().string() +
            " \\(pid \\d+\\)\n"
            "merlanto serve: listening on http://127.0.0.1:" +
            std::to_string(*port) +
            "/\n"
            "merlanto serve: refused 404 from 127.0.0.1:\\d+: GET /nada HTTP/1.1\n"
            "merlanto serve: stopped on " +
            name + "\n";
        // The match covers the whole text, so an extra, missing or reordered line fails the test.
        EXPECT_TRUE(std::regex_match(errors, std::regex(expected))) << errors;
    }
}

TEST_F(Serve, ABusyPortOrABadAddressIsAClearError) {
    ServeProcess first(folder.path(), {"--listen", "127.0.0.1:0"});
    const std::optional<int> port = first.waitForPort();
    ASSERT_TRUE(port);
    const std::string taken = "127.0.0.1:" + std::to_string(*port);
    // The first server must still be alive here, since it is what holds the port.
    const CliRun busy = runMerlanto(folder.path(), {"serve", "--listen", taken});
    EXPECT_EQ(busy.status, 1);
    EXPECT_EQ(busy.err, "merlanto: cannot listen on " + taken + ": Address already in use\n");

    // In turn: no host, no port, a port above 65535, a letter after the digits, IPv6 without
    // brackets, an empty port. A malformed address gives status 2, while a well-formed one that
    // cannot be listened on gives 1.
    for (const std::string bad :
         {"8080", "127.0.0.1", "127.0.0.1:99999", "127.0.0.1:80a", "::1:8080", "localhost:"}) {
        const CliRun run = runMerlanto(folder.path(), {"serve", "--listen", bad});
        EXPECT_EQ(run.status, 2) << bad;
        EXPECT_NE(run.err.find("give HOST:PORT, such as 127.0.0.1:8080"), std::string::npos)
            << run.err;
    }
    const CliRun unknownHost =
        runMerlanto(folder.path(), {"serve", "--listen", "no-such-host.invalid:8080"});
    EXPECT_EQ(unknownHost.status, 1);
    // Only the start is compared, because the reason after it is worded by the system's resolver.
    EXPECT_TRUE(
        unknownHost.err.starts_with("merlanto: cannot listen on no-such-host.invalid:8080: "))
        << unknownHost.err;
}

TEST_F(Serve, TheShopsNameAndPriceUnitAreTheShopKeepers) {
    ServeProcess serve(folder.path(), {"--listen", "127.0.0.1:0", "--name", "Videoclub Centro",
                                       "--currency", "pts"});
    const std::optional<int> port = serve.waitForPort();
    ASSERT_TRUE(port) << serve.errors();
    httplib::Client client("127.0.0.1", *port);
    const httplib::Result page = client.Get("/");
    ASSERT_TRUE(page);
    EXPECT_NE(page->body.find("<title>Películas - Videoclub Centro</title>"), std::string::npos);
    // The amount and its unit are joined by a no-break space, so an ordinary space in the page
    // would not match.
    EXPECT_NE(page->body.find("300\u00a0pts"), std::string::npos);

    // The first entry spells out its type so that the braced ones after it can take the same.
    // "Tab\there" holds a tab character followed by "here", and the byte FF never occurs in valid
    // UTF-8.
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"--name", "Tab\there"},
                                                {"--name", std::string(61, 'x')},
                                                {"--currency", "\xff"},
                                                {"--currency", std::string(11, 'x')}}) {
        std::vector<std::string> arguments = {"serve", "--listen", "127.0.0.1:0"};
        arguments.insert(arguments.end(), bad.begin(), bad.end());
        const CliRun run = runMerlanto(folder.path(), arguments);
        EXPECT_EQ(run.status, 2) << bad[1];
        EXPECT_NE(run.err.find(bad[0] + " takes"), std::string::npos) << run.err;
    }
}

TEST_F(Serve, ListensOnIPv6InBrackets) {
    ServeProcess serve(folder.path(), {"--listen", "[::1]:0"});
    const std::optional<int> port = serve.waitForPort();
    // Only a machine without the IPv6 loopback address is skipped; a missing port for another
    // reason still fails below.
    if (!port && serve.errors().find("Cannot assign requested address") != std::string::npos) {
        GTEST_SKIP() << "no IPv6 loopback here";
    }
    ASSERT_TRUE(port) << serve.errors();
    EXPECT_NE(serve.errors().find("listening on http://[::1]:"), std::string::npos);
    // The client takes the bare address; the brackets belong to the HOST:PORT and URL forms.
    httplib::Client client("::1", *port);
    const httplib::Result health = client.Get("/health");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->body, "ok");
}

// Does without the Serve fixture, whose SetUp writes a movies file, so that a folder can take that
// name.
TEST(ServeElsewhere, AFolderThatCannotBeReadStopsItAtOnce) {
    TestFolder folder;
    // A directory under a shop file's name cannot be read as a file even by root, whom file
    // permissions would not stop.
    std::filesystem::create_directory(folder.path() / "nuevas.mto");
    const CliRun run = runMerlanto(folder.path(), {"serve", "--listen", "127.0.0.1:0"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("merlanto: cannot "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("nuevas.mto"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace merlanto::test
