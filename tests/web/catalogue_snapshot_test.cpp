/*
 * Checks how the catalogue in memory follows the record files on disk. CatalogueShelves reads them
 * when it is built, refresh() reads again what may have changed and tells whether it did, and
 * current() hands out a shared snapshot that later refreshes leave alone. File times are too
 * coarse to tell two quick writes apart, so a stamp counts only once it has settled. Tests that
 * need a quiet start therefore sleep 150 ms between writing the files and building the shelves.
 */
#include "web/catalogue_snapshot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "base/program_end.h"
#include "store/file_steps.h"
#include "store/records.h"
#include "support/record_builders.h"
#include "support/record_files.h"
#include "support/test_folder.h"
#include "web/catalogue_pages.h"

namespace merlanto::test {
namespace {

using namespace std::chrono_literals;

bool firstAvailable(const CatalogueShelves& shelves) {
    return shelves.current()->movies->find({}).items.at(0).available;
}

// With both times equal to now, the stamp is unsettled at an age of 0 and 50 ms and settled at 1
// s. Moving the change time 2 s ahead unsettles it again at that same moment.
TEST(FileStamps, ASettledStampIsOneTakenWellAfterTheLastChange) {
    FileStamp stamp;
    stamp.present = true;
    const auto now = std::chrono::system_clock::now();
    stamp.modified = now.time_since_epoch();
    stamp.changed = stamp.modified;
    EXPECT_FALSE(isSettled(stamp, now));
    EXPECT_FALSE(isSettled(stamp, now + 50ms));
    EXPECT_TRUE(isSettled(stamp, now + 1s));
    stamp.changed = stamp.modified + 2s;  // a rename or a permission change counts too
    EXPECT_FALSE(isSettled(stamp, now + 1s));
    // A stamp for a file that is not present has no times to wait for, so it is settled at once.
    EXPECT_TRUE(isSettled(FileStamp{}, now));
}

class Shelves : public testing::Test {
  protected:
    void SetUp() override {
        writeRecords<MovieRecord>(MOVIES_FILE, {movie({.code = 7, .title = "Titanic"})});
        writeRecords<GameRecord>(GAMES_FILE, {game({.name = "Tetris"})});
    }
    TestFolder folder;
};

TEST_F(Shelves, AShelfReadInTheSameInstantAsAWriteIsReadOnceMore) {
    CatalogueShelves shelves;  // just after the files were written
    // A write in this same instant would keep the file's times: too early to tell.
    EXPECT_FALSE(shelves.refresh());
    std::this_thread::sleep_for(150ms);
    // The files are the same, yet this refresh reads them again because the first read came too
    // soon after the write. The next one finds settled stamps and does nothing.
    EXPECT_TRUE(shelves.refresh());
    EXPECT_FALSE(shelves.refresh());
}

TEST_F(Shelves, ARewriteInPlaceIsSeenThoughTheLengthStaysTheSame) {
    std::this_thread::sleep_for(150ms);
    CatalogueShelves shelves;
    // Shows that the start is settled, so the true further down can only come from the rewrite.
    ASSERT_FALSE(shelves.refresh());
    const std::shared_ptr<const CatalogueSnapshot> before = shelves.current();
    EXPECT_TRUE(firstAvailable(shelves));

    MovieRecord buffer;
    scanRecords(MOVIES_FILE, buffer, [&](MovieScan& scan) {
        buffer.status.assign(MOVIE_RENTED);
        EXPECT_TRUE(scan.rewriteInPlace());
        return ScanStep::stop;
    });
    EXPECT_TRUE(shelves.refresh());
    EXPECT_FALSE(firstAvailable(shelves));
    const std::shared_ptr<const CatalogueSnapshot> after = shelves.current();
    // The generation must grow with each new snapshot, even when only availability differs.
    EXPECT_GT(after->generation, before->generation);
    // The games were not read again: the same shelf is shared by both snapshots.
    EXPECT_EQ(after->games, before->games);
    // Whoever still holds the old snapshot reads it unchanged.
    EXPECT_TRUE(before->movies->find({}).items.at(0).available);
    // Only the availability was read anew: the items are the ones read before.
    EXPECT_EQ(after->movies->find({}).items.at(0).item, before->movies->find({}).items.at(0).item);

    // A change of what the catalogue shows is a new shelf.
    scanRecords(MOVIES_FILE, buffer, [&](MovieScan& scan) {
        buffer.title.assign("Titanic II");
        EXPECT_TRUE(scan.rewriteInPlace());
        return ScanStep::stop;
    });
    EXPECT_TRUE(shelves.refresh());
    const ShelfEntry<CatalogueMovie> changed = shelves.current()->movies->find({}).items.at(0);
    EXPECT_EQ(changed.item->title, "Titanic II");
    // The second scan read the record back with its rented status and changed only the title, so
    // the new shelf must still show the movie as out.
    EXPECT_FALSE(changed.available);
}

TEST_F(Shelves, TheFirstPagesAreTheOnesAnyVisitWouldBuild) {
    CatalogueShelves shelves;
    const std::shared_ptr<const CatalogueSnapshot> snapshot = shelves.current();
    // The page stored in the snapshot must equal, byte for byte, the one built on demand for an
    // empty query.
    EXPECT_EQ(snapshot->moviesFirstPage,
              moviesPage(*snapshot->movies, {}, snapshot->movies->find({})));
    EXPECT_EQ(snapshot->gamesFirstPage, gamesPage({}, snapshot->games->find({})));
    EXPECT_NE(snapshot->moviesFirstPage.find("Titanic"), std::string::npos);
}

TEST_F(Shelves, AFileThatAppearsOrGoesIsSeen) {
    std::filesystem::remove(GAMES_FILE);
    std::this_thread::sleep_for(150ms);
    CatalogueShelves shelves;
    EXPECT_EQ(shelves.current()->games->size(), 0u);
    writeRecords<GameRecord>(GAMES_FILE, {game({.name = "Sonic"}), game({.name = "Tetris"})});
    // No pause is needed after the write: the file was absent at the last read, and its appearing
    // is a change in itself.
    EXPECT_TRUE(shelves.refresh());
    EXPECT_EQ(shelves.current()->games->size(), 2u);
    std::filesystem::remove(GAMES_FILE);
    EXPECT_TRUE(shelves.refresh());
    EXPECT_EQ(shelves.current()->games->size(), 0u);
}

TEST_F(Shelves, AFailedReadIsTheStopAndKeepsTheSnapshot) {
    std::this_thread::sleep_for(150ms);
    CatalogueShelves shelves;
    const std::shared_ptr<const CatalogueSnapshot> before = shelves.current();
    std::filesystem::remove(MOVIES_FILE);
    std::filesystem::create_directory(MOVIES_FILE);
    EXPECT_THROW(shelves.refresh(), RuntimeError);
    // Compares the pointers, not the contents: a failed refresh must leave the very same snapshot
    // in place.
    EXPECT_EQ(shelves.current(), before);
}

}  // namespace
}  // namespace merlanto::test
