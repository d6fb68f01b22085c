// merlanto publish and merlanto restore through the built program, on a real PostgreSQL server:
// a first publication and a restore that gives the same bytes back, later ones that send only
// what changed, a history cut or replaced, the shop's name held by one folder, and SQL that a
// name or a title cannot change.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "chain/background_run.h"
#include "chain/chain_test.h"
#include "e2e/process_watch.h"
#include "store/records.h"
#include "support/record_builders.h"
#include "support/record_files.h"

namespace merlanto::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::HasSubstr;
using testing::Not;

const std::vector<std::string> shopFiles = {"nuevas.mto", "juegos.mto", "socios.mto",
                                            "merlanto.log"};

// GoogleTest builds a new fixture for each test, so a test starts with an empty database and can
// expect serial 1 or history 1 without naming the shop in its query.
class Publish : public ChainTest {};

// The restored files are compared with the originals directly, without the checker that
// differences uses, so a loss that the checker overlooked would still show here.
TEST_F(Publish, AFirstPublicationIsRestoredByteForByte) {
    const fs::path shop = folder("centro");
    writeShop(shop, 150, 20, 30, 200);
    const CliRun first = publish(shop, {"--shop", "Centro"});
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_THAT(first.out, HasSubstr("Published the shop Centro to the database " + database()));
    EXPECT_THAT(first.out,
                HasSubstr("150 movies, 20 games and 30 members; history lines 1 to 200"));
    EXPECT_EQ(differences("Centro", shop), "");
    EXPECT_THAT(bytesIn(shop / "merlanto.shop"), HasSubstr("\nshop=Centro\nkey="));

    // The folder remembers its shop; nothing new is nothing sent.
    const CliRun again = publish(shop);
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_THAT(again.out, HasSubstr("The shop Centro is up to date"));
    EXPECT_EQ(sql().value("SELECT serial FROM merlanto.shops"), "1");

    const fs::path rebuilt = folder("reconstruida");
    const CliRun restored =
        merlanto(rebuilt, {"restore", "--database", address(), "--shop", "Centro"});
    ASSERT_EQ(restored.status, 0) << restored.err;
    EXPECT_THAT(restored.out, HasSubstr("150 movies"));
    EXPECT_THAT(restored.out, HasSubstr("200 history lines"));
    for (const std::string& file : shopFiles) {
        EXPECT_EQ(bytesIn(rebuilt / file), bytesIn(shop / file)) << file;
    }
    // merlanto.shop is not among them: a restored folder has the shop's data, but not the file
    // that ties a folder to its name.
    EXPECT_EQ(filesIn(rebuilt),
              (std::vector<std::string>{"juegos.mto", "merlanto.log", "nuevas.mto", "socios.mto"}));
}

// The published column tells which publication wrote a row, so the test can see that unchanged
// rows were not sent again. Equal contents alone would not show it.
TEST_F(Publish, ALaterPublicationSendsOnlyWhatChanged) {
    const fs::path shop = folder("centro");
    writeShop(shop, 300, 5, 40, 50);
    ASSERT_EQ(publish(shop, {"--shop", "Centro"}).status, 0);

    // A rental at the counter: one record rewritten in place, one line added.
    std::string movies = bytesIn(shop / "nuevas.mto");
    // writeShop gave record 200 the code 1000 + 200 and, as 200 is no multiple of 7, left it
    // available. The new bytes fill the same place, so the records after it do not move.
    const auto rented = movieBytes({.code = 1200, .renterCode = 16, .status = "Alquilada"});
    movies.replace(200 * MovieRecord::size, MovieRecord::size,
                   std::string(rented.begin(), rented.end()));
    putBytes(shop / "nuevas.mto", movies);
    appendBytes(shop / "merlanto.log", "{\"time\":\"2026-03-03T10:00:00+01:00\"}\n");
    // The checker must see both changes first, or its empty answers later would prove little. A
    // history line takes 85 bytes plus the digits of its record: 10 lines of 86 and 40 of 87 make
    // 4340, and the added line's 37 bytes make 4377.
    EXPECT_EQ(differences("Centro", shop),
              "nuevas.mto: record 200 differs\nmerlanto.log: the database's 4340 bytes and the "
              "folder's 4377 differ from byte 4340 on\n");
    const CliRun rental = publish(shop);
    ASSERT_EQ(rental.status, 0) << rental.err;
    EXPECT_THAT(rental.out, HasSubstr(": 1 movie; history line 51."));
    EXPECT_EQ(differences("Centro", shop), "");
    // Every other movie's row is still the one the first publication wrote.
    EXPECT_EQ(sql().value("SELECT count(*) FROM merlanto.movies WHERE published = 2"), "1");
    EXPECT_EQ(sql().value("SELECT record FROM merlanto.movies WHERE published = 2"), "200");

    // Records added, the members deleted, and a game removed from the end.
    const auto added = movieBytes({.code = 9000, .title = "Nueva"});
    // Two identical records count as two movies: rows go by record number, so an equal code does
    // not merge them.
    appendBytes(shop / "nuevas.mto",
                std::string(added.begin(), added.end()) + std::string(added.begin(), added.end()));
    putBytes(shop / "socios.mto", "");
    const std::string games = bytesIn(shop / "juegos.mto");
    putBytes(shop / "juegos.mto", games.substr(0, 4 * GameRecord::size));
    const CliRun changes = publish(shop);
    ASSERT_EQ(changes.status, 0) << changes.err;
    EXPECT_THAT(changes.out, HasSubstr("2 movies, 1 game removed and 40 members removed"));
    EXPECT_EQ(differences("Centro", shop), "");

    // A file the folder no longer has is none in the database either.
    fs::remove(shop / "juegos.mto");
    // One missing record file counts as one without records while the others are there. A folder
    // with none of the three is refused, as the last test checks.
    ASSERT_EQ(publish(shop).status, 0);
    EXPECT_EQ(differences("Centro", shop), "");
    EXPECT_EQ(sql().value("SELECT count(*) FROM merlanto.games"), "0");
}

// Each case changes a published history of 20 lines in its own way. Publish must notice, start
// history 2 and keep history 1; this is no failure, so the status is 0 and the notice goes to
// standard error.
TEST_F(Publish, AHistoryCutOrReplacedIsPublishedAsANewOne) {
    struct Case {
        const char* what;
        void (*change)(const fs::path& log);
        const char* notice;
    };
    // Cutting at 500 bytes leaves 5 whole lines of 86 bytes, 430 in all, and 70 bytes of the
    // sixth, so history 2 starts with an unfinished last line.
    const std::vector<Case> cases = {
        {"cut", [](const fs::path& log) { putBytes(log, bytesIn(log).substr(0, 500)); },
         "merlanto.log was cut since its line 20 was published: it is published as the shop's "
         "history 2, and history 1 stays in the database"},
        {"replaced",
         [](const fs::path& log) {
             std::string text = bytesIn(log);
             // The third byte from the end is the last line's record digit, before the brace and
             // the newline: 19 % 4 gives 3, which becomes X. With the line added next the file is
             // longer than before, so its size alone would look like an ordinary addition.
             text[text.size() - 3] = 'X';
             putBytes(log, text + "{\"otra\":1}\n");
         },
         "merlanto.log was replaced since its line 20 was published"},
        {"gone", [](const fs::path& log) { fs::remove(log); },
         "merlanto.log is gone: the shop's history 2 begins empty"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        // The count of history 1 below names no shop, so without this drop the second case would
        // find 40 lines instead of 20. IF EXISTS serves the first case, when nothing has been
        // published yet.
        sql().query("DROP SCHEMA IF EXISTS merlanto CASCADE");
        const fs::path shop = folder(test.what);
        writeShop(shop, 3, 1, 1, 20);
        ASSERT_EQ(publish(shop, {"--shop", test.what}).status, 0);
        test.change(shop / "merlanto.log");
        const CliRun after = publish(shop);
        EXPECT_EQ(after.status, 0) << after.err;
        EXPECT_THAT(after.err, HasSubstr(test.notice));
        EXPECT_EQ(differences(test.what, shop), "");
        // Nothing of the first history is lost.
        EXPECT_EQ(sql().value("SELECT count(*) FROM merlanto.history_lines WHERE history = 1"),
                  "20");
        // And the new one goes on from where it is.
        appendBytes(shop / "merlanto.log", "{\"time\":\"2026-03-04T10:00:00+01:00\"}\n");
        ASSERT_EQ(publish(shop).status, 0);
        EXPECT_EQ(differences(test.what, shop), "");
    }
}

// The fragment must reach the database for the bytes to be equal, yet it does not count as a line
// until a newline ends it: the count stays at 3.
TEST_F(Publish, ALastLineCutShortIsPublishedAsItStandsAndThenWhole) {
    const fs::path shop = folder("centro");
    writeShop(shop, 2, 0, 0, 3);
    appendBytes(shop / "merlanto.log", "{\"time\":\"2026-03-02T10:1");
    ASSERT_EQ(publish(shop, {"--shop", "Centro"}).status, 0);
    EXPECT_EQ(differences("Centro", shop), "");
    EXPECT_EQ(sql().value("SELECT lines FROM merlanto.histories"), "3");

    // The next line a counter writes ends that one first.
    appendBytes(shop / "merlanto.log", "\n{\"time\":\"2026-03-02T10:20:00+01:00\"}\n");
    const CliRun after = publish(shop);
    ASSERT_EQ(after.status, 0) << after.err;
    EXPECT_THAT(after.out, HasSubstr("history lines 4 to 5"));
    EXPECT_EQ(differences("Centro", shop), "");
    EXPECT_EQ(sql().value("SELECT text FROM merlanto.history_lines WHERE line = 4"),
              "{\"time\":\"2026-03-02T10:1");
}

TEST_F(Publish, AShopNameBelongsToTheFolderThatPublishedItUntilAnotherTakesItOver) {
    const fs::path centro = folder("centro");
    writeShop(centro, 5, 1, 1, 2);
    ASSERT_EQ(publish(centro, {"--shop", "Centro"}).status, 0);

    const fs::path other = folder("otra");
    writeShop(other, 7, 0, 0, 0);
    const std::vector<std::string> before = filesIn(other);
    const CliRun refused = publish(other, {"--shop", "Centro"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_THAT(refused.err, HasSubstr("merlanto: the shop Centro is published from another "
                                       "folder ("));
    EXPECT_THAT(refused.err, HasSubstr(centro.string() + "); to publish it from this folder "
                                                         "instead, add --take-over"));
    // A refusal must leave no merlanto.shop, which would bind this folder to a name it was not
    // given.
    EXPECT_EQ(filesIn(other), before);
    EXPECT_EQ(differences("Centro", centro), "");

    const CliRun taken = publish(other, {"--shop", "Centro", "--take-over"});
    ASSERT_EQ(taken.status, 0) << taken.err;
    EXPECT_THAT(taken.out, HasSubstr("This folder has taken it over."));
    EXPECT_EQ(differences("Centro", other), "");
    // The old folder still has its merlanto.shop and so needs no --shop, but that file is not
    // enough to publish: the database now knows the other folder as the holder of the name.
    const CliRun oldFolder = publish(centro);
    EXPECT_EQ(oldFolder.status, 1);
    EXPECT_THAT(oldFolder.err, HasSubstr("is published from another folder"));
    EXPECT_EQ(differences("Centro", other), "");

    // A folder is one shop, and a new folder must be named.
    const CliRun renamed = publish(other, {"--shop", "Norte"});
    EXPECT_EQ(renamed.status, 1);
    EXPECT_THAT(renamed.err,
                HasSubstr("this folder is the shop Centro (merlanto.shop), not Norte"));
    const fs::path unnamed = folder("sin-nombre");
    writeShop(unnamed, 1, 0, 0, 0);
    const CliRun nameless = publish(unnamed);
    EXPECT_EQ(nameless.status, 1);
    EXPECT_THAT(nameless.err, HasSubstr("name its shop with --shop NAME"));
    // An empty name, a leading space, a tab and a terminal escape sequence. The list of files
    // afterwards shows that no refused name was kept in the folder.
    for (const char* bad : {"", " Centro", "Cen\ttro", "\x1b[2J"}) {
        const CliRun badName = publish(unnamed, {"--shop", bad});
        EXPECT_NE(badName.status, 0) << bad;
    }
    EXPECT_EQ(filesIn(unnamed),
              (std::vector<std::string>{"juegos.mto", "merlanto.log", "nuevas.mto", "socios.mto"}));
}

// Were these texts pasted into a statement, the quote would end the literal and the rest would run
// as SQL. Reading the same text back, with both movies still there, shows that it did not.
TEST_F(Publish, ANameOrATitleIsStoredAsTextAndNeverRunAsSql) {
    const std::string hostile = "'); DROP TABLE merlanto.shops; --";
    const fs::path shop = folder("hostil");
    writeRecords(shop / "nuevas.mto",
                 std::vector<MovieRecord>{movie({.title = "x'); DROP TABLE merlanto.movies; --"}),
                                          movie({.code = 8, .title = "Robert'); --\\"})});
    appendBytes(shop / "merlanto.log", "{\"title\":\"'); DELETE FROM merlanto.shops; --\"}\n");
    const CliRun published = publish(shop, {"--shop", hostile});
    ASSERT_EQ(published.status, 0) << published.err;
    EXPECT_EQ(sql().value("SELECT name FROM merlanto.shops"), hostile);
    EXPECT_EQ(sql().value("SELECT title FROM merlanto.movies WHERE record = 0"),
              "x'); DROP TABLE merlanto.movies; --");
    EXPECT_EQ(sql().value("SELECT count(*) FROM merlanto.movies"), "2");
    EXPECT_EQ(differences(hostile, shop), "");

    const fs::path rebuilt = folder("reconstruida");
    const CliRun restored =
        merlanto(rebuilt, {"restore", "--database", address(), "--shop", hostile});
    ASSERT_EQ(restored.status, 0) << restored.err;
    EXPECT_EQ(bytesIn(rebuilt / "nuevas.mto"), bytesIn(shop / "nuevas.mto"));
}

TEST_F(Publish, ARestoreTakesOnlyAFolderWithoutShopFilesAndLeavesNothingWhenRefused) {
    const fs::path shop = folder("centro");
    writeShop(shop, 4, 1, 1, 3);
    ASSERT_EQ(publish(shop, {"--shop", "Centro"}).status, 0);

    const fs::path occupied = folder("ocupada");
    // The file has no bytes, yet its presence is enough for a refusal: restore goes by the name,
    // not by the contents.
    putBytes(occupied / "socios.mto", "");
    putBytes(occupied / "notas.txt", "mias");
    const CliRun refused =
        merlanto(occupied, {"restore", "--database", address(), "--shop", "Centro"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_THAT(refused.err, HasSubstr("the folder already holds shop files (socios.mto): restore "
                                       "into an empty folder"));
    EXPECT_EQ(filesIn(occupied), (std::vector<std::string>{"notas.txt", "socios.mto"}));

    const fs::path empty = folder("vacia");
    const CliRun unknown = merlanto(empty, {"restore", "--database", address(), "--shop", "Sur"});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_THAT(unknown.err, HasSubstr("has no shop named Sur (it has: Centro)"));
    EXPECT_TRUE(filesIn(empty).empty());

    // Other files of the folder stay as they are.
    putBytes(empty / "notas.txt", "mias");
    ASSERT_EQ(merlanto(empty, {"restore", "--database", address(), "--shop", "Centro"}).status, 0);
    EXPECT_EQ(bytesIn(empty / "notas.txt"), "mias");
    EXPECT_EQ(bytesIn(empty / "nuevas.mto"), bytesIn(shop / "nuevas.mto"));
}

TEST_F(Publish, OneShopHasOnePublisherAtATime) {
    const fs::path shop = folder("centro");
    writeShop(shop, 2, 0, 0, 1);
    ASSERT_EQ(publish(shop, {"--shop", "Centro"}).status, 0);
    // Another publisher of the shop, as the database sees one.
    SqlSession other(address());
    // The first key stands for the program and the second for the shop. Both must be the ones
    // publish computes, or its run would not be refused. A lock taken this way outlives its
    // statement and lasts until it is released or the session ends.
    other.query("SELECT pg_advisory_lock(hashtext('merlanto'), hashtext('Centro'))");
    appendBytes(shop / "merlanto.log", "{}\n");
    const CliRun second = publish(shop);
    EXPECT_EQ(second.status, 1);
    EXPECT_THAT(second.err, HasSubstr("the shop Centro is being published by another publisher "
                                      "right now"));
    EXPECT_EQ(sql().value("SELECT lines FROM merlanto.histories"), "1");
    other.query("SELECT pg_advisory_unlock_all()");
    ASSERT_EQ(publish(shop).status, 0);
    EXPECT_EQ(differences("Centro", shop), "");
}

// Whether a counter could take its exclusive lock on the file at once (a try, not a wait).
bool lockFreeAtOnce(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    // The braces set the other fields to zero: start and length 0 cover the whole file, and an
    // open file description lock requires a pid of 0.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    // This lock conflicts with locks held through other openings of the file, shared ones
    // included, and the call returns at once instead of waiting. Any failure counts as not free.
    // Closing the descriptor releases the lock, so the try leaves nothing behind.
    const bool free = ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
    ::close(fd);
    return free;
}

// The publication is held at a known point, waiting inside the database, while the files' locks
// are tried from outside. A lock kept during that wait would make the counters wait for the
// database too.
TEST_F(Publish, APublisherWaitingForTheDatabaseHoldsNoLockOfTheShop) {
    const fs::path shop = folder("centro");
    writeShop(shop, 2000, 10, 10, 100);
    ASSERT_EQ(publish(shop, {"--shop", "Centro"}).status, 0);
    rewriteRecord(shop / "nuevas.mto", 700, movieBytes({.code = 1700, .status = "Alquilada"}));
    appendBytes(shop / "merlanto.log", "{}\n");

    // Another session of the database holds the tables the publication needs.
    SqlSession other(address());
    other.query("BEGIN");
    // This mode conflicts with every other, plain reads included, so the publisher stops wherever
    // it first touches either table. The transaction begun above keeps the locks until COMMIT.
    other.query("LOCK TABLE merlanto.movies, merlanto.history_lines IN ACCESS EXCLUSIVE MODE");
    BackgroundRun publisher(shop, {"publish", "--database", address()});
    // Without this wait the file locks might be tried before the publisher had reached the
    // database, and finding them free would prove nothing. sql() can ask meanwhile because
    // pg_stat_activity is not among the locked tables.
    ASSERT_TRUE(eventually(
        [&] {
            return sql().value(
                       "SELECT count(*) FROM pg_stat_activity WHERE application_name = "
                       "'merlanto publish' AND wait_event_type = 'Lock'") == "1";
        },
        10s));
    // While it waits, the counters take their locks at once.
    for (const char* file : {"nuevas.mto", "juegos.mto", "socios.mto", "merlanto.log"})
        EXPECT_TRUE(lockFreeAtOnce(shop / file)) << file;
    // Comes before the comparison, which reads the locked tables and would otherwise wait for
    // them.
    other.query("COMMIT");
    EXPECT_EQ(publisher.waitForExit(), 0) << publisher.errors();
    EXPECT_EQ(differences("Centro", shop), "");
}

// Records are numbered from 0 without gaps. Of the 3 members, 0 and 2 remain, and restore must
// stop at the gap, since moving record 2 up would give a file that looks whole but is not the
// shop's.
TEST_F(Publish, ARestoreFromADamagedCopyWritesNothing) {
    const fs::path shop = folder("centro");
    writeShop(shop, 10, 2, 3, 5);
    ASSERT_EQ(publish(shop, {"--shop", "Centro"}).status, 0);
    // A row lost from the database's copy (by hand, or a restore of the database gone wrong).
    sql().query("DELETE FROM merlanto.members WHERE record = 1");
    const fs::path empty = folder("vacia");
    const CliRun restored =
        merlanto(empty, {"restore", "--database", address(), "--shop", "Centro"});
    EXPECT_EQ(restored.status, 1);
    EXPECT_THAT(restored.err,
                HasSubstr("the database's copy of socios.mto is damaged at record 1"));
    // Not the files read before it, nor the pieces of the one that failed.
    EXPECT_TRUE(filesIn(empty).empty());

    // A folder the user may not write to is refused the same way.
    if (::geteuid() != 0) {
        // Without write permission the folder can be entered and listed, but no file can be made
        // in it. Root is left out because permission bits do not stop it.
        fs::permissions(empty, fs::perms::owner_read | fs::perms::owner_exec);
        const CliRun refused =
            merlanto(empty, {"restore", "--database", address(), "--shop", "Centro"});
        EXPECT_EQ(refused.status, 1);
        fs::permissions(empty, fs::perms::owner_all);
        EXPECT_TRUE(filesIn(empty).empty());
    }
}

TEST_F(Publish, AFolderWithoutAShopPublishesNothing) {
    const fs::path wrong = folder("equivocada");
    putBytes(wrong / "notas.txt", "nada");
    const CliRun refused = publish(wrong, {"--shop", "Centro"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_THAT(refused.err, HasSubstr(wrong.string() + " holds no shop (nuevas.mto, juegos.mto "
                                                        "and socios.mto are not there)"));
    EXPECT_EQ(filesIn(wrong), std::vector<std::string>{"notas.txt"});

    // A shop whose files went keeps its copy in the database as it was.
    const fs::path shop = folder("centro");
    writeShop(shop, 20, 2, 3, 4);
    ASSERT_EQ(publish(shop, {"--shop", "Centro"}).status, 0);
    // merlanto.shop stays behind, so the folder still knows its name but holds no records. Publish
    // must refuse this rather than take every movie, game and member for removed. The moved files
    // then serve as the measure for the database's untouched copy.
    for (const char* file : {"nuevas.mto", "juegos.mto", "socios.mto", "merlanto.log"})
        fs::rename(shop / file, wrong / file);
    EXPECT_EQ(publish(shop).status, 1);
    EXPECT_EQ(differences("Centro", wrong), "");
}

}  // namespace
}  // namespace merlanto::test
