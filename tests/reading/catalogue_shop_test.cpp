// One shop's catalogue as its files change under it, judged by a clock of the test's own: a
// write in the same instant as a read, a rental that keeps the file's length, a file that comes
// and goes, a file that cannot be read.
#include "reading/catalogue_shop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "base/program_end.h"
#include "store/file_steps.h"
#include "store/records.h"
#include "support/record_builders.h"
#include "support/record_files.h"
#include "support/test_folder.h"

namespace merlanto::test {
namespace {

using namespace std::chrono_literals;

// The time the catalogue judges the files' stamps by, moved by the test alone.
class TestClock {
  public:
    explicit TestClock(std::chrono::system_clock::time_point now) : now_(now) {}
    WallClock wallClock() {
        return [this] { return now_; };
    }
    void advance(std::chrono::milliseconds by) { now_ += by; }

  private:
    std::chrono::system_clock::time_point now_;
};

// The latest of a file's times, as its stamp holds them.
std::chrono::system_clock::time_point lastChangeOf(std::string_view file) {
    const FileStamp stamp = stampOf(file);
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::max(stamp.modified, stamp.changed)));
}

// Sets the file's time of change an hour back, so that the next write shows in it however soon it
// comes (the system's file times move in coarse steps).
void age(std::string_view file) {
    const std::filesystem::path path(file);
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) - 1h);
}

const CatalogueShelf& movies(const ShopCatalogue& catalogue) {
    return *catalogue.currentShop()->shelf(ItemKind::movie);
}

bool firstAvailable(const ShopCatalogue& catalogue) {
    return movies(catalogue).find({}).items.at(0).available;
}

void rentTheFirstMovie() {
    MovieRecord buffer;
    scanRecords(MOVIES_FILE, buffer, [&](MovieScan& scan) {
        buffer.status.assign(MOVIE_RENTED);
        EXPECT_TRUE(scan.rewriteInPlace());
        return ScanStep::stop;
    });
}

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
    EXPECT_TRUE(isSettled(FileStamp{}, now));
}

class Shelves : public testing::Test {
  protected:
    void SetUp() override {
        writeRecords<MovieRecord>(MOVIES_FILE, {movie({.code = 7, .title = "Titanic"})});
        writeRecords<GameRecord>(GAMES_FILE, {game({.name = "Tetris"})});
    }
    void ageTheFiles() {
        age(MOVIES_FILE);
        age(GAMES_FILE);
    }
    TestFolder folder;
    // Well after the files were written, unless a test says otherwise.
    TestClock clock{std::chrono::system_clock::now() + 1h};
};

TEST_F(Shelves, AShelfReadInTheSameInstantAsAWriteIsReadOnceMore) {
    TestClock sameInstant(std::max(lastChangeOf(MOVIES_FILE), lastChangeOf(GAMES_FILE)));
    ShopCatalogue catalogue(sameInstant.wallClock());
    // A write in this same instant would keep the file's times: too early to tell.
    EXPECT_FALSE(catalogue.refresh());
    sameInstant.advance(50ms);
    EXPECT_FALSE(catalogue.refresh());
    sameInstant.advance(100ms);
    EXPECT_TRUE(catalogue.refresh());
    EXPECT_FALSE(catalogue.refresh());
}

TEST_F(Shelves, ARewriteInPlaceIsSeenThoughTheLengthStaysTheSame) {
    ageTheFiles();
    ShopCatalogue catalogue(clock.wallClock());
    ASSERT_FALSE(catalogue.refresh());
    const std::shared_ptr<const ShopCatalogueView> before = catalogue.currentShop();
    EXPECT_TRUE(firstAvailable(catalogue));

    rentTheFirstMovie();
    EXPECT_TRUE(catalogue.refresh());
    EXPECT_FALSE(firstAvailable(catalogue));
    const std::shared_ptr<const ShopCatalogueView> after = catalogue.currentShop();
    EXPECT_NE(after->version(), before->version());
    // The games were not read again: the same shelf is shared by both views.
    EXPECT_EQ(after->shelf(ItemKind::game), before->shelf(ItemKind::game));
    // Whoever still holds the old view reads it unchanged.
    EXPECT_TRUE(before->find(ItemKind::movie, {}).items.at(0).available);

    // A change of what the catalogue shows is a new shelf.
    age(MOVIES_FILE);
    EXPECT_TRUE(catalogue.refresh());
    MovieRecord buffer;
    scanRecords(MOVIES_FILE, buffer, [&](MovieScan& scan) {
        buffer.title.assign("Titanic II");
        EXPECT_TRUE(scan.rewriteInPlace());
        return ScanStep::stop;
    });
    EXPECT_TRUE(catalogue.refresh());
    const CatalogueItem changed = movies(catalogue).find({}).items.at(0);
    EXPECT_EQ(changed.value(MovieField::title), "Titanic II");
    EXPECT_FALSE(changed.available);
}

TEST_F(Shelves, AFileThatAppearsOrGoesIsSeen) {
    std::filesystem::remove(GAMES_FILE);
    ShopCatalogue catalogue(clock.wallClock());
    EXPECT_EQ(catalogue.currentShop()->shelf(ItemKind::game)->size(), 0u);
    writeRecords<GameRecord>(GAMES_FILE, {game({.name = "Sonic"}), game({.name = "Tetris"})});
    EXPECT_TRUE(catalogue.refresh());
    EXPECT_EQ(catalogue.currentShop()->shelf(ItemKind::game)->size(), 2u);
    std::filesystem::remove(GAMES_FILE);
    EXPECT_TRUE(catalogue.refresh());
    EXPECT_EQ(catalogue.currentShop()->shelf(ItemKind::game)->size(), 0u);
}

TEST_F(Shelves, AFailedReadIsTheStopAndKeepsTheView) {
    ShopCatalogue catalogue(clock.wallClock());
    const std::shared_ptr<const CatalogueView> before = catalogue.current();
    std::filesystem::remove(MOVIES_FILE);
    std::filesystem::create_directory(MOVIES_FILE);
    EXPECT_THROW(catalogue.refresh(), RuntimeError);
    EXPECT_EQ(catalogue.current(), before);
}

}  // namespace
}  // namespace merlanto::test
