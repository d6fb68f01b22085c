// The catalogue's shelf of the movies in the current folder: how long reading it takes, then each
// kind of question asked many times (median and 99th percentile), next to sqlite3's full-text
// search (FTS5) over the same movies' texts in the same run, with the same paging (a count of
// every match and the page of 50 asked for, by title); then the other orders (newest, available
// first) alone, on their first, a middle and their last page. `orders` leaves out FTS5.
//   catalogue_query_bench [REPEATS] [orders]
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "reading/catalogue.h"
#include "reading/search_words.h"

namespace {

using namespace merlanto;
using Clock = std::chrono::steady_clock;

struct Figures {
    double median = 0;
    double p99 = 0;
};

// Microseconds of each of `repeats` calls.
Figures timed(int repeats, const std::function<void()>& call) {
    std::vector<double> times;
    times.reserve(static_cast<std::size_t>(repeats));
    for (int i = 0; i < repeats; ++i) {
        const auto start = Clock::now();
        call();
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times[times.size() * 99 / 100]};
}

void check(int status, sqlite3* db) {
    if (status != SQLITE_OK && status != SQLITE_DONE && status != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite3: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
}

// The orders that rank the answer otherwise than by title, each on its first page, a middle one
// and its last, alone and with a word.
void timeOrders(const CatalogueShelf& shelf, int repeats, const std::string& word) {
    std::printf("\n%-44s %10s %10s %8s\n", "order, question, page", "p50 us", "p99 us", "found");
    struct Order {
        const char* name;
        CatalogueOrder order;
    };
    for (const Order& order : {Order{"newest", CatalogueOrder::newest},
                               Order{"available first", CatalogueOrder::availableFirst},
                               Order{"title", CatalogueOrder::title}}) {
        for (const std::string& words : {std::string(), word, std::string("1")}) {
            const std::int64_t pages = shelf.find({.words = words, .order = order.order}).pages;
            for (const std::int64_t page : {std::int64_t{1}, (pages + 1) / 2, pages}) {
                const CatalogueQuery query{.words = words, .order = order.order, .page = page};
                std::int64_t found = 0;
                const Figures figures = timed(repeats, [&] { found = shelf.find(query).total; });
                const std::string name = std::string(order.name) + ", " +
                                         (words.empty() ? "every movie" : "q=" + words) +
                                         ", page " + std::to_string(page);
                std::printf("%-44s %10.1f %10.1f %8lld\n", name.c_str(), figures.median,
                            figures.p99, static_cast<long long>(found));
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int repeats = argc > 1 ? std::atoi(argv[1]) : 200;
    const bool ordersOnly = argc > 2 && std::string(argv[2]) == "orders";
    const auto readStart = Clock::now();
    const CatalogueShelf shelf = readShelf(ItemKind::movie);
    const double readSeconds = std::chrono::duration<double>(Clock::now() - readStart).count();
    std::printf("shelf of %zu movies read in %.2f s (%zu segments)\n", shelf.size(), readSeconds,
                shelf.segments().size());
    if (ordersOnly) {
        timeOrders(shelf, repeats, "comedia");
        return 0;
    }

    // The same texts in FTS5, folded as the catalogue folds them, each row with its title's
    // folded form to sort by.
    sqlite3* db = nullptr;
    check(sqlite3_open(":memory:", &db), db);
    check(sqlite3_exec(db,
                       "CREATE VIRTUAL TABLE movies USING fts5(sortkey UNINDEXED, words, "
                       "tokenize='unicode61 remove_diacritics 2', prefix='1 2 3');",
                       nullptr, nullptr, nullptr),
          db);
    sqlite3_stmt* insert = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT INTO movies VALUES (?, ?)", -1, &insert, nullptr), db);
    check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
    std::map<std::string, std::size_t> wordCounts;
    const std::int64_t pages = shelf.find({}).pages;
    for (std::int64_t number = 1; number <= pages; ++number) {
        for (const CatalogueItem& item : shelf.find({.page = number}).items) {
            std::string words;
            for (const MovieField field : {MovieField::title, MovieField::year, MovieField::genre,
                                           MovieField::director, MovieField::cast}) {
                appendFoldedWords(words, item.value(field));
            }
            if (number % 50 == 1) {
                for (const std::string& word : searchWords(words))
                    ++wordCounts[word];
            }
            const std::string key = foldedText(item.value(MovieField::title));
            sqlite3_bind_text(insert, 1, key.data(), static_cast<int>(key.size()),
                              SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, words.data(), static_cast<int>(words.size()),
                              SQLITE_TRANSIENT);
            check(sqlite3_step(insert), db);
            sqlite3_reset(insert);
        }
    }
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    sqlite3_finalize(insert);
    std::string commonest;
    std::size_t most = 0;
    for (const auto& [word, count] : wordCounts) {
        if (count > most && word.size() > 2) {
            most = count;
            commonest = word;
        }
    }

    struct Question {
        std::string name;
        CatalogueQuery query;
        std::string match;  // FTS5's question; empty: every row
    };
    const std::int64_t last = shelf.find({}).pages;
    const std::vector<Question> questions = {
        {"every movie, first page", {}, ""},
        {"the commonest word (" + commonest + ")", {.words = commonest}, commonest},
        {"a one-digit prefix (1)", {.words = "1"}, "1*"},
        {"no match (zzzzqx)", {.words = "zzzzqx"}, "zzzzqx"},
        {"a deep page (every movie, page " + std::to_string(last / 2) + ")",
         {.page = last / 2},
         ""},
        {"two words", {.words = commonest + " 19"}, commonest + " 19*"},
    };
    std::printf("%-44s %10s %10s %8s | %10s %10s\n", "question", "p50 us", "p99 us", "found",
                "fts5 p50", "fts5 p99");
    for (const Question& question : questions) {
        std::int64_t found = 0;
        const Figures ours = timed(repeats, [&] { found = shelf.find(question.query).total; });
        // FTS5: the count of every match, and the page of 50 by title.
        const std::string where = question.match.empty() ? "" : " WHERE movies MATCH ?";
        sqlite3_stmt* count = nullptr;
        sqlite3_stmt* page = nullptr;
        check(sqlite3_prepare_v2(db, ("SELECT count(*) FROM movies" + where).c_str(), -1, &count,
                                 nullptr),
              db);
        check(sqlite3_prepare_v2(
                  db,
                  ("SELECT sortkey FROM movies" + where + " ORDER BY sortkey LIMIT 50 OFFSET ?")
                      .c_str(),
                  -1, &page, nullptr),
              db);
        const std::int64_t offset = (std::max<std::int64_t>(question.query.page, 1) - 1) * 50;
        std::int64_t ftsFound = 0;
        const Figures fts = timed(std::max(3, repeats / 20), [&] {
            int at = 1;
            if (!question.match.empty()) {
                sqlite3_bind_text(count, 1, question.match.c_str(), -1, SQLITE_STATIC);
                sqlite3_bind_text(page, at++, question.match.c_str(), -1, SQLITE_STATIC);
            }
            sqlite3_bind_int64(page, at, offset);
            check(sqlite3_step(count), db);
            ftsFound = sqlite3_column_int64(count, 0);
            sqlite3_reset(count);
            while (sqlite3_step(page) == SQLITE_ROW) {
            }
            sqlite3_reset(page);
        });
        sqlite3_finalize(count);
        sqlite3_finalize(page);
        std::printf("%-44s %10.1f %10.1f %8lld | %10.1f %10.1f%s\n", question.name.c_str(),
                    ours.median, ours.p99, static_cast<long long>(found), fts.median, fts.p99,
                    ftsFound == found ? "" : "  (fts5 found another count)");
    }
    sqlite3_close(db);
    timeOrders(shelf, repeats, commonest);
    return 0;
}
