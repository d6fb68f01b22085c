// What the catalogue gives away and what it leaves alone: a crawl of every page it links to
// finds nothing of the members, no renter code and no return date; and a bounded load run
// leaves the shop's files as they were, byte for byte and time for time.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "served_shop.h"
#include "store/file_steps.h"
#include "store/history_log.h"
#include "support/record_builders.h"
#include "support/record_files.h"
#include "support/test_folder.h"
#include "web/html_text.h"

namespace merlanto::test {
namespace {

// What the members file and the renters' fields hold, each of which no answer may contain.
const std::vector<std::string> privateTexts = {
    "Zacarias Privado", "87654321", "Calle Secreta",  "612345678", "424242", "20991231",
    "Otra Persona",     "11223344", "Avenida Oculta", "698765432", "515151", "20981130"};

// Writes the shop's files in SetUp, and each test then starts its own ServedShop over them. As a
// member, the folder exists before SetUp runs and outlives a shop that is local to the test body.
class Crawl : public testing::Test {
  protected:
    void SetUp() override {
        // These values must stay in step with privateTexts, which holds them as text, the
        // addresses without their house number. A value changed only here would no longer be
        // searched for.
        writeRecords<MemberRecord>(MEMBERS_FILE, {member({.name = "Zacarias Privado",
                                                          .dni = 87654321,
                                                          .address = "Calle Secreta 9",
                                                          .phone = 612345678,
                                                          .code = 424242}),
                                                  member({.name = "Otra Persona",
                                                          .dni = 11223344,
                                                          .address = "Avenida Oculta 1",
                                                          .phone = 698765432,
                                                          .code = 515151})});
        std::vector<MovieRecord> movies;
        movies.reserve(120);
        for (int i = 0; i < 120; ++i) {
            const bool rented = i % 3 == 0;
            // Every film gets a renter code and a return date, even one that is "Disponible", so a
            // leak would show whatever the state. Codes and dates alternate with i, which puts
            // both members' values in the file.
            movies.push_back(movie({.code = 1000 + i,
                                    .year = 1950 + i % 40,
                                    .renterCode = i % 2 == 0 ? 424242 : 515151,
                                    .price = 100 + i,
                                    .returnDate = i % 2 == 0 ? 20991231 : 20981130,
                                    .title = i % 7 == 0 ? "Drama <b>" : "Pelicula",
                                    .genre = i % 2 == 0 ? "Drama" : "Comedia",
                                    .status = rented ? "Alquilada" : "Disponible"}));
        }
        writeRecords<MovieRecord>(MOVIES_FILE, movies);
        std::vector<GameRecord> games;
        games.reserve(60);
        // Sixty games fill one page of 50 and part of a second, so the games shelf has a next link
        // to follow.
        for (int i = 0; i < 60; ++i) {
            // The code needs the cast because braces do not allow an int variable to narrow to 16
            // bits.
            games.push_back(game({.name = "Juego",
                                  .code = static_cast<std::int16_t>(i),
                                  .status = i % 2 == 0 ? "Alquilado" : "Disponible"}));
        }
        writeRecords<GameRecord>(GAMES_FILE, games);
    }

    TestFolder folder;
};

// The targets a page links to: its links, and its form filled with each offered genre.
std::vector<std::string> linksOf(const std::string& page) {
    std::vector<std::string> found;
    // The raw string needs its own delimiter, because the pattern itself contains a parenthesis
    // followed by a quote, which would end a plain one.
    const std::regex href(R"re(href="([^"]*)")re");
    for (auto it = std::sregex_iterator(page.begin(), page.end(), href);
         it != std::sregex_iterator(); ++it) {
        std::string link = (*it)[1];
        // Undoes the escaping of the attribute as a browser would: "/?genre=Drama&amp;page=2"
        // becomes "/?genre=Drama&page=2". Left as it was, the second parameter would be called
        // "amp;page". Each replacement shortens the link, so the loop ends.
        for (std::size_t at = link.find("&amp;"); at != std::string::npos; at = link.find("&amp;"))
            link.replace(at, 5, "&");
        found.push_back(link);
    }
    const std::regex option(R"re(<option value="([^"]+)")re");
    for (auto it = std::sregex_iterator(page.begin(), page.end(), option);
         it != std::sregex_iterator(); ++it) {
        found.push_back("/?genre=" + urlEncoded((*it)[1].str()));
        found.push_back("/?available=1&genre=" + urlEncoded((*it)[1].str()));
    }
    return found;
}

TEST_F(Crawl, NoPageOrAnswerTellsAnythingOfTheMembers) {
    ServedShop shop;
    httplib::Client client("127.0.0.1", shop.port());
    // The starting points include what the pages need not link to: the API, the health check and a
    // path that does not exist, whose error answer is searched as well.
    std::vector<std::string> toVisit = {"/",
                                        "/games",
                                        "/api/movies",
                                        "/api/games",
                                        "/health",
                                        "/?available=1",
                                        "/games?available=1",
                                        "/api/movies?available=1&page=2",
                                        "/api/movies?q=drama",
                                        "/nada"};
    // Runs past the end of both shelves on purpose: 120 films make 3 pages and 60 games make 2, so
    // the answers for empty pages are searched too.
    for (int page = 1; page <= 4; ++page) {
        toVisit.push_back("/api/movies?page=" + std::to_string(page));
        toVisit.push_back("/api/games?page=" + std::to_string(page));
    }
    std::set<std::string> visited;
    // The bound of 500 ends the crawl even if pages kept producing new links.
    while (!toVisit.empty() && visited.size() < 500) {
        const std::string target = toVisit.back();
        toVisit.pop_back();
        // Pages link back to each other, so a target already seen is skipped; without this the
        // crawl would go round in circles until the list never emptied.
        if (!visited.insert(target).second) continue;
        const httplib::Result result = client.Get(target);
        // Stops the test here, since a result without a response cannot be read below. A 404 is
        // still a response and passes.
        ASSERT_TRUE(result) << target;
        // Headers are searched together with the body, names included.
        std::string whole = result->body;
        for (const auto& [name, value] : result->headers)
            whole.append(name).append(": ").append(value).append("\n");
        for (const std::string& secret : privateTexts) {
            EXPECT_EQ(whole.find(secret), std::string::npos) << target << " shows " << secret;
        }
        for (const std::string& link : linksOf(result->body)) {
            // Keeps the links that start at the root, the form in which the client takes a target.
            if (link.starts_with("/")) toVisit.push_back(link);
        }
    }
    // The crawl went through every page of both shelves and the genre filters.
    EXPECT_TRUE(visited.contains("/?page=3"));
    // Neither this target nor the genre one below is among the starting points, so finding them
    // proves that links and form options were really followed.
    EXPECT_TRUE(visited.contains("/games?page=2"));
    EXPECT_TRUE(visited.contains("/?genre=Comedia"));
    // The starting points are 18 different targets, so the crawl must have found at least three
    // more by itself.
    EXPECT_GT(visited.size(), 20u);
}

// Both times are kept because they catch different things: rewriting a file with the same bytes
// moves its modification time, and setting that time back still moves the change time.
struct FileState {
    std::vector<std::uint8_t> bytes;
    timespec modified{};
    timespec changed{};
};

FileState stateOf(const std::string& name) {
    FileState state;
    state.bytes = readFileBytes(name);
    struct stat status {};
    ::stat(name.c_str(), &status);
    state.modified = status.st_mtim;
    state.changed = status.st_ctim;
    return state;
}

// timespec has no comparison of its own, so seconds and nanoseconds are compared one by one.
bool same(const FileState& a, const FileState& b) {
    return a.bytes == b.bytes && a.modified.tv_sec == b.modified.tv_sec &&
           a.modified.tv_nsec == b.modified.tv_nsec && a.changed.tv_sec == b.changed.tv_sec &&
           a.changed.tv_nsec == b.changed.tv_nsec;
}

TEST_F(Crawl, ABoundedLoadRunLeavesTheShopsFilesAsTheyWere) {
    {
        // The block closes the stream, so the line is written out before the file's state is
        // taken.
        std::ofstream log{std::string(HISTORY_FILE)};
        log << R"({"time":"2026-03-02T10:15:00+01:00","action":"rental"})"
            << "\n";
    }
    const std::vector<std::string> names = {std::string(MOVIES_FILE), std::string(GAMES_FILE),
                                            std::string(MEMBERS_FILE), std::string(HISTORY_FILE)};
    std::vector<FileState> before;
    before.reserve(names.size());
    for (const std::string& name : names)
        before.push_back(stateOf(name));
    // Directory order is unspecified, so the names are sorted before they are compared. The list
    // catches a file added or removed, which the states of the four known files would not show.
    const std::vector<std::string> listing = [] {
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator("."))
            files.push_back(entry.path().filename().string());
        std::sort(files.begin(), files.end());
        return files;
    }();

    {
        // The shop starts after the states are taken and is gone before they are taken again, so
        // anything written while starting or stopping counts as a change too.
        ServedShop shop;
        const std::vector<std::string> targets = {"/",
                                                  "/?q=drama",
                                                  "/api/movies?q=pelicula",
                                                  "/games?page=2",
                                                  "/api/games?available=1",
                                                  "/?genre=Drama&year=1950&available=1"};
        // Atomic because all eight threads add to these counters.
        std::atomic<int> answered{0};
        std::atomic<int> failed{0};
        std::vector<std::thread> clients;
        clients.reserve(8);
        for (int c = 0; c < 8; ++c) {
            // The client's number is captured by value since the loop goes on changing it; the
            // rest is by reference, which holds because the threads are joined inside this block.
            clients.emplace_back([&, c] {
                httplib::Client client("127.0.0.1", shop.port());
                client.set_keep_alive(true);
                for (int n = 0; n < 150; ++n) {
                    // Each client begins at a different place in the list, so different questions
                    // overlap. With 6 targets and 150 requests, each client asks each target 25
                    // times. No response, or a status other than 200, counts as failed.
                    const httplib::Result result = client.Get(targets[(c + n) % targets.size()]);
                    (result && result->status == 200 ? answered : failed)++;
                }
            });
        }
        // Joining comes before the counters are read, and a thread destroyed while still joinable
        // would end the program.
        for (std::thread& client : clients)
            client.join();
        EXPECT_EQ(answered, 8 * 150);
        EXPECT_EQ(failed, 0);
    }

    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_TRUE(same(before[i], stateOf(names[i]))) << names[i] << " changed";
    std::vector<std::string> after;
    for (const auto& entry : std::filesystem::directory_iterator("."))
        after.push_back(entry.path().filename().string());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, listing);
}

}  // namespace
}  // namespace merlanto::test
