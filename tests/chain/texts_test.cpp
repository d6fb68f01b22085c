// Whatever bytes the shop's files hold, publish stores them as the counter reads them and restore
// gives them back: records of every byte value (length bytes beyond a field's room among them),
// history lines that are no UTF-8 text or hold a NUL, a history line of 10 MB, and record files
// that end in a write cut short, whose torn bytes are told and left out.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "chain/chain_test.h"
#include "store/records.h"
#include "support/record_builders.h"
#include "support/record_files.h"

namespace merlanto::test {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

class PublishedTexts : public ChainTest {};

// `count` records of `size` bytes each, every byte value in them.
std::string anyBytes(std::size_t size, int count, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes;
    for (std::size_t i = 0; i < size * static_cast<std::size_t>(count); ++i)
        bytes += static_cast<char>(i < 256 ? i : random() % 256);
    return bytes;
}

TEST_F(PublishedTexts, RecordsAndLinesOfEveryByteValueComeBackAsTheyWere) {
    const fs::path shop = folder("bytes");
    putBytes(shop / "nuevas.mto", anyBytes(MovieRecord::size, 40, 1));
    const auto glyphs = movieBytes({.title = std::string_view("\x01\x02"
                                                              "A\x7f\xa4\x00z",
                                                              7)});
    appendBytes(shop / "nuevas.mto", std::string(glyphs.begin(), glyphs.end()));
    putBytes(shop / "juegos.mto", anyBytes(GameRecord::size, 30, 2));
    putBytes(shop / "socios.mto", anyBytes(MemberRecord::size, 30, 3));
    std::string everyByte;
    for (int byte = 0; byte < 256; ++byte) {
        if (byte != '\n') everyByte += static_cast<char>(byte);
    }
    putBytes(shop / "merlanto.log", everyByte + "\n" + "ni\xc3\xb1o \xe2\x98\xba\r\n" +
                                        std::string("a\0b", 3) + "\n\xff\xfe\n\n");
    const CliRun published = publish(shop, {"--shop", "Bytes"});
    ASSERT_EQ(published.status, 0) << published.err;
    EXPECT_EQ(published.err, "");
    EXPECT_EQ(differences("Bytes", shop), "");
    // A control byte shows as the glyph the counter's screen shows, never as itself.
    EXPECT_EQ(sql().value("SELECT title FROM merlanto.movies WHERE record = 40"),
              "\u263a\u263b"
              "A\u2302\u00f1 z");
    // A line that is UTF-8 text is stored as text; the others keep their bytes.
    EXPECT_EQ(sql().value("SELECT string_agg(line || ':' || (text IS NOT NULL)::text, ' ' ORDER BY "
                          "line) FROM merlanto.history_lines"),
              "1:false 2:true 3:false 4:false 5:true");

    const fs::path rebuilt = folder("reconstruida");
    ASSERT_EQ(merlanto(rebuilt, {"restore", "--database", address(), "--shop", "Bytes"}).status, 0);
    for (const char* file : {"nuevas.mto", "juegos.mto", "socios.mto", "merlanto.log"}) {
        EXPECT_EQ(bytesIn(rebuilt / file), bytesIn(shop / file)) << file;
    }
}

TEST_F(PublishedTexts, FieldsFilledToTheirLastCharacterAreKeptWhole) {
    const fs::path shop = folder("llenos");
    const std::string thirty(30, 'X');
    const std::string longest(200, '\xdb');
    writeRecords(shop / "nuevas.mto", std::vector<MovieRecord>{movie({.cast = longest,
                                                                      .director = thirty,
                                                                      .duration = thirty,
                                                                      .quantity = thirty,
                                                                      .title = longest,
                                                                      .genre = thirty,
                                                                      .status = thirty})});
    writeRecords(
        shop / "juegos.mto",
        std::vector<GameRecord>{
            game({.name = std::string(100, 'J'), .console = thirty, .status = "Alquilado123"})});
    writeRecords(
        shop / "socios.mto",
        std::vector<MemberRecord>{member({.name = thirty, .address = std::string(100, 'd')})});
    ASSERT_EQ(publish(shop, {"--shop", "Llenos"}).status, 0);
    EXPECT_EQ(differences("Llenos", shop), "");
    EXPECT_EQ(sql().value("SELECT char_length(title) || ' ' || director FROM merlanto.movies"),
              "200 " + thirty);
    EXPECT_EQ(sql().value("SELECT status FROM merlanto.games"), "Alquilado123");
    EXPECT_EQ(sql().value("SELECT name FROM merlanto.members"), thirty);
}

TEST_F(PublishedTexts, AHistoryLineOfTenMegabytesIsPublishedWhole) {
    const fs::path shop = folder("larga");
    writeShop(shop, 2, 0, 0, 2);
    const std::string huge =
        "{\"note\":\"" + std::string(std::size_t{10} * 1024 * 1024, 'n') + "\"}";
    appendBytes(shop / "merlanto.log", huge + "\n{\"after\":1}\n");
    const CliRun published = publish(shop, {"--shop", "Larga"});
    ASSERT_EQ(published.status, 0) << published.err;
    EXPECT_THAT(published.out, HasSubstr("history lines 1 to 4"));
    EXPECT_EQ(differences("Larga", shop), "");
    EXPECT_EQ(sql().value("SELECT octet_length(text) FROM merlanto.history_lines WHERE line = 3"),
              std::to_string(huge.size()));

    // The history goes on after it: it is the same history, not one replaced.
    appendBytes(shop / "merlanto.log", "{\"next\":1}\n");
    const CliRun next = publish(shop);
    ASSERT_EQ(next.status, 0) << next.err;
    EXPECT_EQ(next.err, "");
    EXPECT_THAT(next.out, HasSubstr("history line 5."));
    EXPECT_EQ(differences("Larga", shop), "");
}

TEST_F(PublishedTexts, RecordFilesEndingInATornWriteArePublishedWithoutTheTornBytes) {
    const fs::path shop = folder("rota");
    writeShop(shop, 5, 2, 2, 1);
    appendBytes(shop / "nuevas.mto", std::string(100, '\x07'));
    appendBytes(shop / "juegos.mto", "x");
    const CliRun published = publish(shop, {"--shop", "Rota"});
    ASSERT_EQ(published.status, 0) << published.err;
    EXPECT_THAT(published.err, HasSubstr("merlanto: nuevas.mto ends in 100 bytes of a write cut "
                                         "short, which are not published (merlanto check --repair "
                                         "removes them)\n"));
    EXPECT_THAT(published.err,
                HasSubstr("merlanto: juegos.mto ends in 1 byte of a write cut short"));
    EXPECT_EQ(differences("Rota", shop), "");
    EXPECT_EQ(sql().value("SELECT count(*) FROM merlanto.movies"), "5");

    // The restored files are the whole records, as a repair leaves them.
    const fs::path rebuilt = folder("reconstruida");
    ASSERT_EQ(merlanto(rebuilt, {"restore", "--database", address(), "--shop", "Rota"}).status, 0);
    EXPECT_EQ(bytesIn(rebuilt / "nuevas.mto"),
              bytesIn(shop / "nuevas.mto").substr(0, 5 * MovieRecord::size));
    EXPECT_EQ(bytesIn(rebuilt / "socios.mto"), bytesIn(shop / "socios.mto"));
}

}  // namespace
}  // namespace merlanto::test
