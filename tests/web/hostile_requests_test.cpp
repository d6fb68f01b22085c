// The real server against requests no browser sends: a table of heads and what each must get
// (its status, whether the connection then ends, the headers every answer carries), then the
// attacks that need more than one request: thousands of ranges while the server's memory is
// watched, slow heads from several addresses beside a customer, and a flood of refusals that
// must not flood the log.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "raw_connection.h"
#include "served_shop.h"
#include "store/file_steps.h"
#include "store/records.h"
#include "support/record_builders.h"
#include "support/record_files.h"
#include "support/test_folder.h"
#include "web/html_text.h"

namespace merlanto::test {
namespace {

using namespace std::chrono_literals;

// One row of the table. The rows fill it by position, so the order of the fields must stay as it
// is. The name also becomes the name of the test, for which gtest takes only letters, digits and
// underscores, and no name twice.
struct Hostile {
    std::string name;
    std::string request;  // sent whole
    int status;
    bool closes;  // the connection ends after the answer
};

// gtest finds this by the type of its argument, so it must stay in the namespace of Hostile.
// Without it a failure would print the bytes of the object instead of the row's name.
void PrintTo(const Hostile& hostile, std::ostream* out) {
    *out << hostile.name;
}

// The folder is a member, so it exists before SetUp writes the record file, and each row gets a
// new one. The server is built later, in the test's body, because it needs the file to be there
// first.
class HostileRequest : public testing::TestWithParam<Hostile> {
  protected:
    void SetUp() override {
        writeRecords<MovieRecord>(MOVIES_FILE, {movie({.code = 7, .title = "Titanic"})});
    }
    TestFolder folder;
};

// The resident memory of this process, which the server runs in, in kB.
long residentKilobytes() {
    // The line reads like "VmRSS:   51200 kB": substr(6) drops the label, and stol skips the
    // blanks and stops before the unit, which gives 51200. Without such a line the result is 0.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
    }
    return 0;
}

// Each row gets a server and a connection of its own, so a connection that one row breaks cannot
// disturb the next. The answer is checked first, then what became of the connection, since the
// second check reads on from where the first one stopped.
TEST_P(HostileRequest, IsAnsweredRightlyWithTheSecurityHeaders) {
    const Hostile& hostile = GetParam();
    ServedShop shop;
    RawConnection connection(shop.port());
    connection.send(hostile.request);
    // An answer to HEAD gives the Content-Length of a body that does not follow. readAnswer would
    // wait for that body until its timeout, so the head is read alone.
    const std::string answer =
        hostile.request.starts_with("HEAD") ? connection.readHead() : connection.readAnswer();
    EXPECT_EQ(statusOf(answer), hostile.status) << answer.substr(0, 300);
    EXPECT_EQ(headerOf(answer, "X-Content-Type-Options"), "nosniff");
    EXPECT_EQ(headerOf(answer, "Referrer-Policy"), "no-referrer");
    EXPECT_TRUE(headerOf(answer, "Content-Security-Policy").starts_with("default-src 'none'"));
    // A request for ranges gets the whole page with a 200, as the first two rows expect, so no
    // answer may say that it holds a part.
    EXPECT_EQ(headerOf(answer, "Content-Range"), "");
    if (hostile.status != 304 && !hostile.request.starts_with("HEAD")) {
        EXPECT_EQ(headerOf(answer, "Content-Length"), std::to_string(bodyOf(answer).size()));
    }
    std::string rest;
    // After a refusal that closes, nothing more may come: the "hello" of the row ABody, for one,
    // must not be taken for a second request and answered too. The rest must therefore be empty,
    // and the end must be a real close and not a timeout.
    if (hostile.closes) {
        EXPECT_TRUE(connection.readUntilClosed(rest)) << "the connection stayed open";
        EXPECT_EQ(rest, "");
    } else {
        // A second request on the same connection shows more than an open socket. If the first
        // answer had sent more bytes than its length says, they would stand before this one and
        // its body would not be "ok".
        connection.send("GET /health HTTP/1.1\r\nHost: shop\r\n\r\n");
        EXPECT_EQ(bodyOf(connection.readAnswer()), "ok") << "the connection did not go on";
    }
}

// A head left open: it lacks the blank line that ends it, so a row can add headers and must then
// add the last "\r\n" itself.
const std::string get = "GET / HTTP/1.1\r\nHost: shop\r\n";

// Rows with the same status can differ in whether the connection ends: AnotherMethod is a whole
// request and goes on after its 405, while AnotherMethodWithABody has three bytes behind its head
// and ends. HTTP/1.0 ends unless keep-alive is asked for, HTTP/1.1 goes on unless close is.
// ANullInAValue gives its length, 15, because a plain literal would be cut at the null: nine
// characters up to the "a", the null, the "b" and four for the line ends.
INSTANTIATE_TEST_SUITE_P(
    Heads, HostileRequest,
    testing::Values(
        Hostile{"Range", get + "Range: bytes=0-10\r\n\r\n", 200, false},
        Hostile{"SeveralRanges", get + "Range: bytes=0-1,5-9,0-\r\n\r\n", 200, false},
        Hostile{"ExpectWithALength", get + "Expect: 100-continue\r\nContent-Length: 10\r\n\r\n",
                417, true},
        Hostile{"ExpectAlone", get + "Expect: 100-continue\r\n\r\n", 417, true},
        Hostile{"ABody", get + "Content-Length: 5\r\n\r\nhello", 400, true},
        Hostile{"AChunkedBody", get + "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n",
                400, true},
        Hostile{"TwoLengths", get + "Content-Length: 0\r\nContent-Length: 7\r\n\r\n", 400, true},
        Hostile{"ALengthThatIsNoNumber", get + "Content-Length: -1\r\n\r\n", 400, true},
        Hostile{"NoHost", "GET / HTTP/1.1\r\n\r\n", 400, true},
        Hostile{"TwoHosts", get + "Host: other\r\n\r\n", 400, true},
        Hostile{"ABlankBeforeTheColon", get + "X-Name : value\r\n\r\n", 400, true},
        Hostile{"AFoldedLine", get + "X-Name: one\r\n two\r\n\r\n", 400, true},
        Hostile{"ANullInAValue", get + std::string("X-Name: a\0b\r\n\r\n", 15), 400, true},
        Hostile{"ALoneCarriageReturn", get + "X-Name: a\rb\r\n\r\n", 400, true},
        Hostile{"HTTP2", "GET / HTTP/2.0\r\nHost: shop\r\n\r\n", 505, true},
        Hostile{"NoVersion", "GET /\r\n\r\n", 400, true},
        Hostile{"ATargetWithoutASlash", "GET nada HTTP/1.1\r\nHost: shop\r\n\r\n", 400, true},
        Hostile{"AnAbsoluteTarget", "GET http://shop/games HTTP/1.1\r\nHost: shop\r\n\r\n", 200,
                false},
        Hostile{"NoMethodAtAll", "BREW /pot HTTP/1.1\r\nHost: shop\r\n\r\n", 400, true},
        Hostile{"AnotherMethod", "DELETE / HTTP/1.1\r\nHost: shop\r\n\r\n", 405, false},
        Hostile{"AnotherMethodWithABody",
                "POST / HTTP/1.1\r\nHost: shop\r\nContent-Length: 3\r\n\r\na=1", 405, true},
        Hostile{"NoSuchPage", "GET /nuevas.mto HTTP/1.1\r\nHost: shop\r\n\r\n", 404, false},
        Hostile{"NoSuchApi", "GET /api/socios HTTP/1.1\r\nHost: shop\r\n\r\n", 404, false},
        Hostile{"APathThatEscapesTheFolder",
                "GET /%2e%2e/nuevas.mto HTTP/1.1\r\nHost: shop\r\n\r\n", 404, false},
        Hostile{"ANullInThePath", "GET /%00 HTTP/1.1\r\nHost: shop\r\n\r\n", 400, true},
        Hostile{"ABadQuery", "GET /api/movies?page=x HTTP/1.1\r\nHost: shop\r\n\r\n", 400, false},
        Hostile{"ATargetTooLong",
                "GET /?q=" + std::string(9000, 'a') + " HTTP/1.1\r\nHost: shop\r\n\r\n", 414, true},
        Hostile{"AHeadTooLong", get + "X-Filler: " + std::string(20'000, 'b') + "\r\n\r\n", 400,
                true},
        Hostile{"HTTP10", "GET /health HTTP/1.0\r\n\r\n", 200, true},
        Hostile{"HTTP10KeptAlive", "GET /health HTTP/1.0\r\nConnection: keep-alive\r\n\r\n", 200,
                false},
        Hostile{"ConnectionClose", get + "Connection: close\r\n\r\n", 200, true},
        Hostile{"BlankLinesFirst", "\r\n\r\n" + get + "\r\n", 200, false},
        Hostile{"HeadOfAPage", "HEAD / HTTP/1.1\r\nHost: shop\r\n\r\n", 200, false}),
    [](const testing::TestParamInfo<Hostile>& asked) { return asked.param.name; });

// Sixty films, with codes 100 to 159 and titles "Titanic 0" to "Titanic 59", make the front page
// long enough to weigh and give the customer's search something to find.
class Attacked : public testing::Test {
  protected:
    void SetUp() override {
        std::vector<MovieRecord> movies;
        movies.reserve(60);
        for (int i = 0; i < 60; ++i)
            movies.push_back(movie({.code = 100 + i, .title = "Titanic " + std::to_string(i)}));
        writeRecords<MovieRecord>(MOVIES_FILE, movies);
    }
    TestFolder folder;
};

TEST_F(Attacked, ThousandsOfRangesGetOnePageEach) {
    ServedShop shop;
    // 2000 ranges in all, each asking for the whole page. The value takes 8 + 1999 * 3 = 6005
    // bytes, well below the 20,000 of the row AHeadTooLong, so the request is answered and not
    // refused for its size.
    std::string ranges = "bytes=0-";
    for (int i = 1; i < 2000; ++i)
        ranges += ",0-";
    std::string request = get;
    request.append("Range: ").append(ranges).append("\r\n\r\n");
    // Taken once the server is up, so that what it needs to start does not count. The answers read
    // by this test do count, since client and server share the process.
    const long before = residentKilobytes();
    std::vector<RawConnection> connections;
    connections.reserve(16);
    // All sixteen requests are sent before any answer is read, so the server can have them in hand
    // together. Reading each answer at once would test one page at a time.
    for (int i = 0; i < 16; ++i) {
        connections.emplace_back(shop.port());
        connections.back().send(request);
    }
    for (RawConnection& connection : connections) {
        const std::string answer = connection.readAnswer(10s);
        EXPECT_EQ(statusOf(answer), 200);
        EXPECT_LT(answer.size(), 200'000u);
    }
    // Sixteen pages of a few tens of kilobytes, not sixteen pages two thousand times over.
    EXPECT_LT(residentKilobytes() - before, 50'000);
}

TEST_F(Attacked, TooManyConnectionsGet503WithTheSecurityHeaders) {
    ServeSettings settings = testSettings();
    settings.limits.perClient = 1;
    ServedShop shop(settings);
    // The first connection must be answered before the second one is opened: only then is it sure
    // that the server has counted it and that the limit of one is reached. It stays open until the
    // end of the test.
    RawConnection held(shop.port());
    held.send("GET /health HTTP/1.1\r\nHost: shop\r\n\r\n");
    ASSERT_EQ(statusOf(held.readAnswer()), 200);
    RawConnection refused(shop.port());
    std::string answer;
    // Nothing is sent on this connection. The server answers 503 for the connection itself and
    // closes it, so everything up to the close is the answer.
    ASSERT_TRUE(refused.readUntilClosed(answer));
    EXPECT_EQ(statusOf(answer), 503);
    EXPECT_EQ(headerOf(answer, "Retry-After"), "1");
    EXPECT_EQ(headerOf(answer, "X-Content-Type-Options"), "nosniff");
    EXPECT_EQ(headerOf(answer, "Referrer-Policy"), "no-referrer");
    EXPECT_TRUE(headerOf(answer, "Content-Security-Policy").starts_with("default-src 'none'"));
}

TEST_F(Attacked, SlowHeadsFromSeveralAddressesLeaveACustomerServed) {
    ServedShop shop;
    // 300 connections from five addresses, each a head begun and never finished: 60 of each
    // address, under its limit of 64.
    std::vector<RawConnection> slow;
    slow.reserve(300);
    for (int i = 0; i < 300; ++i) {
        slow.emplace_back(shop.port(), "127.0.0." + std::to_string(2 + i % 5));
        slow.back().send("GET / HTTP/1.1\r\nHo");
    }
    // Each holds its place: a byte more now and then keeps it from looking idle.
    for (RawConnection& connection : slow)
        connection.send("s");
    // testSettings gives 8 workers, so if every unfinished head kept one busy, none would be left
    // for these requests. Each try opens a new connection, which must be accepted as well as
    // answered, and closes it at the end of the round.
    for (int i = 0; i < 20; ++i) {
        RawConnection customer(shop.port());
        customer.send("GET /?q=titanic HTTP/1.1\r\nHost: shop\r\n\r\n");
        const std::string answer = customer.readAnswer();
        ASSERT_EQ(statusOf(answer), 200) << "try " << i << ": " << answer.substr(0, 200);
        EXPECT_NE(bodyOf(answer).find("Titanic 1"), std::string::npos);
    }
    // The slow ones are still held, not refused.
    for (RawConnection& connection : slow)
        connection.send("t: shop\r\n\r\n");
    // The reads come after all the heads are finished. A slow connection that had been dropped in
    // the meantime gives no status, which statusOf turns into 0.
    for (RawConnection& connection : slow)
        EXPECT_EQ(statusOf(connection.readAnswer()), 200);
}

TEST_F(Attacked, AFloodOfRefusalsIsLoggedOnceASecondWithTheCount) {
    ServedShop shop;
    RawConnection connection(shop.port());
    const int refusals = 300;
    for (int i = 0; i < refusals; ++i) {
        connection.send("GET /nada HTTP/1.1\r\nHost: shop\r\n\r\n");
        ASSERT_EQ(statusOf(connection.readAnswer()), 404);
    }
    // The refusals not logged one by one are reported later as a number. Stopping first lets the
    // last of these numbers reach the log before it is read; otherwise the sum below could fall
    // short.
    shop.stop();
    int logged = 0;
    int counted = 0;
    for (const std::string& line : shop.logLines()) {
        if (line.starts_with("refused 404 from 127.0.0.1:")) ++logged;
        const std::size_t more = line.find(" more refusal");
        if (more != std::string::npos && line.ends_with(" from 127.0.0.1 not logged")) {
            counted += std::stoi(line.substr(0, more));
        }
    }
    // How many lines are written depends on how long the flood takes, so only a range is checked.
    // The sum is exact: one line logged and 299 counted make 300, and no refusal may be lost or
    // counted twice.
    EXPECT_GE(logged, 1);
    EXPECT_LE(logged, 10);
    EXPECT_EQ(logged + counted, refusals);
}

TEST_F(Attacked, AnAccentedGenreOfferedInTheListCanBeChosen) {
    // 158 characters, 308 bytes in UTF-8: within the record's 200 characters.
    const std::string genre = "Comedia " + std::string(150, '\xA4');  // ñ in code page 437
    std::vector<MovieRecord> movies;
    movies.reserve(3);
    // The codes are 1, 2 and 3 with one title and one genre, so a filter that works must find
    // exactly three.
    for (int i = 0; i < 3; ++i)
        movies.push_back(movie({.code = 1 + i, .title = "Larga", .genre = genre}));
    writeRecords<MovieRecord>(MOVIES_FILE, movies);
    ServedShop shop;
    RawConnection connection(shop.port());
    connection.send(get + "\r\n");
    const std::string page = bodyOf(connection.readAnswer());
    std::string offered = "Comedia ";
    for (int i = 0; i < 150; ++i)
        offered += "ñ";
    // The value is looked for just as the page offers it and then sent back, as a browser would
    // do. A limit that counted the 308 bytes would refuse a genre from the page's own list.
    ASSERT_NE(page.find("<option value=\"" + offered + "\">"), std::string::npos);
    connection.send("GET /?genre=" + urlEncoded(offered) + " HTTP/1.1\r\nHost: shop\r\n\r\n");
    const std::string chosen = connection.readAnswer();
    EXPECT_EQ(statusOf(chosen), 200);
    EXPECT_NE(bodyOf(chosen).find("3 películas"), std::string::npos);

    // As many characters as the search box takes, each of two bytes.
    std::string enes;
    for (int i = 0; i < 200; ++i)
        enes += "ñ";
    connection.send("GET /?q=" + urlEncoded(enes) + " HTTP/1.1\r\nHost: shop\r\n\r\n");
    EXPECT_EQ(statusOf(connection.readAnswer()), 200);
    // One character more makes 201 and is refused, so the limit is shown from both sides: 200
    // characters pass although they are 400 bytes.
    connection.send("GET /?q=" + urlEncoded(enes + "ñ") + " HTTP/1.1\r\nHost: shop\r\n\r\n");
    EXPECT_EQ(statusOf(connection.readAnswer()), 400);
}

}  // namespace
}  // namespace merlanto::test
