// A publication cut off anywhere: publish killed (SIGKILL) at random moments of a first
// publication and of a later one, and the server crashed (pg_ctl stop -m immediate) in the middle
// of both. After each cut the database holds the folder as it was published before or as it is now,
// never something between; and the next run completes and leaves the database equal to the folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "chain/background_run.h"
#include "chain/chain_test.h"
#include "store/records.h"
#include "support/record_builders.h"

namespace merlanto::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int killsPerPublication = 12;

class CutPublications : public ChainTest {
  protected:
    // A shop big enough that a publication takes a while: it is cut in the middle.
    CutPublications() : shop_(folder("grande")), before_(folder("publicada")) {
        writeShop(shop_, 3000, 100, 300, 3000);
    }

    // The time a whole publication of the folder takes, measured into a database of its own: from
    // nothing, or from the folder as published before (keepAsPublished).
    Clock::duration publicationTime(TestServer& where, bool fromBefore = false) {
        const std::string scratch = where.createDatabase();
        const fs::path copy = folder("medida");
        auto copyFrom = [&](const fs::path& from) {
            for (const char* file : {"nuevas.mto", "juegos.mto", "socios.mto", "merlanto.log"})
                fs::copy(from / file, copy / file, fs::copy_options::overwrite_existing);
        };
        const std::vector<std::string> arguments{"publish", "--shop", "Medida", "--database",
                                                 where.address(scratch)};
        if (fromBefore) {
            copyFrom(before_);
            EXPECT_EQ(runMerlanto(copy, arguments).status, 0);
        }
        copyFrom(shop_);
        const auto start = Clock::now();
        const CliRun run = runMerlanto(copy, arguments);
        const auto taken = Clock::now() - start;
        EXPECT_EQ(run.status, 0) << run.err;
        where.dropDatabase(scratch);
        fs::remove_all(copy);
        return taken;
    }

    // Keeps the folder as it is now as the "published before" state.
    void keepAsPublished() {
        fs::remove_all(before_);
        fs::create_directories(before_);
        for (const char* file : {"nuevas.mto", "juegos.mto", "socios.mto", "merlanto.log"})
            fs::copy(shop_ / file, before_ / file);
    }

    // Whether the database holds the folder as published before, or as it is now; true for now.
    bool expectBeforeOrAfter(SqlSession& database, bool nothingBefore) {
        const std::vector<std::string> after = chainDifferences(database, "Grande", shop_);
        if (after.empty()) return true;
        if (nothingBefore) {
            EXPECT_EQ(listed(after), "the database has no shop Grande\n");
            return false;
        }
        const std::vector<std::string> before = chainDifferences(database, "Grande", before_);
        EXPECT_TRUE(before.empty()) << "neither before:\n"
                                    << listed(before) << "nor after:\n"
                                    << listed(after);
        return false;
    }

    // A later publication's worth of changes: rentals all over the movies, new members, lines.
    void changeTheShop() {
        std::string movies = bytesIn(shop_ / "nuevas.mto");
        for (int record = 3; record < 3000; record += 61) {
            const auto rented =
                movieBytes({.code = 1000 + record, .renterCode = 16, .status = "Alquilada"});
            movies.replace(static_cast<std::size_t>(record) * MovieRecord::size, MovieRecord::size,
                           std::string(rented.begin(), rented.end()));
        }
        putBytes(shop_ / "nuevas.mto", movies);
        std::string members;
        for (int i = 0; i < 300; ++i) {
            const auto added = memberBytes({.code = 5000 + i});
            members += std::string(added.begin(), added.end());
        }
        appendBytes(shop_ / "socios.mto", members);
        std::string lines;
        for (int i = 0; i < 3000; ++i)
            lines += "{\"time\":\"2026-03-05T10:00:00+01:00\",\"n\":" + std::to_string(i) + "}\n";
        appendBytes(shop_ / "merlanto.log", lines);
    }

    // Kills publish at random moments within most of `span` until it was cut `kills` times,
    // checking the database after each. A run that a kill came too late for published it all:
    // `renew` then gives the next ones something to publish again.
    template <class Renew>
    int killRepeatedly(Clock::duration span, bool nothingBefore, Renew&& renew) {
        std::mt19937 random(std::random_device{}());
        std::uniform_int_distribution<long> moment(
            0, std::chrono::duration_cast<std::chrono::microseconds>(span).count() * 9 / 10);
        int cut = 0;
        for (int attempt = 0; cut < killsPerPublication && attempt < 6 * killsPerPublication;
             ++attempt) {
            BackgroundRun publisher(shop_,
                                    {"publish", "--shop", "Grande", "--database", address()});
            std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
            if (publisher.kill()) {
                ++cut;
            } else if (publisher.waitForExit() != 0) {
                ADD_FAILURE() << "a publication that was not cut failed: " << publisher.errors();
            }
            if (expectBeforeOrAfter(sql(), nothingBefore)) renew();
        }
        return cut;
    }

    fs::path shop_;
    fs::path before_;
};

TEST_F(CutPublications, PublishKilledAnywhereLeavesABatchWholeOrNotAtAll) {
    const Clock::duration firstSpan = publicationTime(server());
    int cuts =
        killRepeatedly(firstSpan, true, [&] { sql().query("DROP SCHEMA merlanto CASCADE"); });
    CliRun finished = publish(shop_);
    ASSERT_EQ(finished.status, 0) << finished.err;
    EXPECT_EQ(differences("Grande", shop_), "");

    keepAsPublished();
    changeTheShop();
    const Clock::duration laterSpan = publicationTime(server(), true);
    cuts += killRepeatedly(laterSpan, false, [&] {
        keepAsPublished();
        changeTheShop();
    });
    finished = publish(shop_);
    ASSERT_EQ(finished.status, 0) << finished.err;
    EXPECT_EQ(differences("Grande", shop_), "");
    // Cut or not, a publication goes on with the history it published before.
    EXPECT_EQ(sql().value("SELECT history FROM merlanto.shops"), "1");
    EXPECT_GE(cuts, 2 * killsPerPublication);
    std::cout << "publish was cut " << cuts << " times, in publications of "
              << std::chrono::duration_cast<std::chrono::milliseconds>(firstSpan).count()
              << " ms and "
              << std::chrono::duration_cast<std::chrono::milliseconds>(laterSpan).count()
              << " ms\n";
}

TEST_F(CutPublications, AServerThatCrashesInTheMiddleLosesNoPublishedBatch) {
    TestServer own;
    const std::string database = own.createDatabase();
    const Clock::duration span = publicationTime(own);
    std::mt19937 random(std::random_device{}());

    for (const bool first : {true, false}) {
        SCOPED_TRACE(first ? "a first publication" : "a later one");
        if (!first) {
            keepAsPublished();
            changeTheShop();
        }
        std::uniform_int_distribution<long> moment(
            std::chrono::duration_cast<std::chrono::microseconds>(span).count() / 10,
            std::chrono::duration_cast<std::chrono::microseconds>(span).count() / 2);
        {
            BackgroundRun publisher(
                shop_, {"publish", "--shop", "Grande", "--database", own.address(database)});
            std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
            own.stopImmediately();
            const std::optional<int> status = publisher.waitForExit();
            // Cut off, or done just before: told in one line either way.
            if (status != 0) {
                const std::string told = publisher.errors();
                EXPECT_EQ(status, 1);
                EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 1) << told;
            }
        }
        own.start();
        {
            SqlSession crashed(own.address(database));
            if (first) {
                const std::vector<std::string> found = chainDifferences(crashed, "Grande", shop_);
                EXPECT_TRUE(found.empty() || listed(found) == "the database has no shop Grande\n")
                    << listed(found);
            } else {
                const std::vector<std::string> after = chainDifferences(crashed, "Grande", shop_);
                const std::vector<std::string> before =
                    chainDifferences(crashed, "Grande", before_);
                EXPECT_TRUE(after.empty() || before.empty()) << listed(after) << listed(before);
            }
        }
        const CliRun again = runMerlanto(
            shop_, {"publish", "--shop", "Grande", "--database", own.address(database)});
        ASSERT_EQ(again.status, 0) << again.err;
        SqlSession published(own.address(database));
        EXPECT_EQ(listed(chainDifferences(published, "Grande", shop_)), "");
    }
}

}  // namespace
}  // namespace merlanto::test
