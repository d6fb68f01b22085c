/*
 * Checks that movie, game and member records match their byte layout in both directions. Fixtures
 * supply the stored bytes: some tests decode them and look at the fields, others fill a record by
 * hand and compare its encoding with the fixture. The last tests pin the byte order, the bytes
 * that must survive a round trip, and the handling of damaged length bytes.
 */
#include "store/records.h"

#include <gtest/gtest.h>

#include <span>

#include "base/cp437.h"
#include "support/record_fixtures.h"

namespace merlanto {
namespace {

using test::Bytes;

// The input must hold at least Record::size bytes, since taking a longer prefix from a span is
// undefined. Further bytes are ignored.
template <class Record>
Record decoded(const Bytes& bytes) {
    Record record;
    record.decode(std::span<const std::uint8_t>(bytes).first<Record::size>());
    return record;
}

// Copies the fixed-size result into the fixtures' type, so the two compare directly, length
// included.
template <class Record>
Bytes encoded(const Record& record) {
    const typename Record::Bytes bytes = record.encode();
    return Bytes(bytes.begin(), bytes.end());
}

// Negative and multi-byte values show mistakes in sign, width or order: -70000 does not fit in 16
// bits, and 0x01020304 has four different bytes.
TEST(MovieRecord, EveryFieldIsReadFromItsOffset) {
    const MovieRecord movie = decoded<MovieRecord>(test::movieFixture(-2));
    EXPECT_EQ(movie.rating, 3);
    EXPECT_EQ(movie.code, -2);
    EXPECT_EQ(movie.year, 1994);
    EXPECT_EQ(movie.renterCode, -70000);
    EXPECT_EQ(movie.price, 0x01020304);
    EXPECT_EQ(movie.returnDate, 20240131);
    EXPECT_EQ(movie.cast.view(), "Actor Uno, Actriz Dos");
    EXPECT_EQ(movie.director.view(), "Directora");
    EXPECT_EQ(movie.duration.view(), "98 min");
    EXPECT_EQ(movie.quantity.view(), "3");
    // Texts are stored in code page 437, where í is one byte; in UTF-8 it would take two and
    // change the length.
    EXPECT_EQ(movie.title.view(), "El título"_cp);
    EXPECT_EQ(movie.genre.view(), "Drama");
    EXPECT_EQ(movie.status.view(), "Disponible");
}

// -32768 is the lowest signed 16-bit value, so a code read as unsigned would show.
TEST(GameRecord, EveryFieldIsReadFromItsOffset) {
    const GameRecord game = decoded<GameRecord>(test::gameFixture(-32768));
    EXPECT_EQ(game.name.view(), "Juego de carreras");
    EXPECT_EQ(game.console.view(), "Consola 16 bits");
    EXPECT_EQ(game.code, -32768);
    EXPECT_EQ(game.price, -2);
    EXPECT_EQ(game.quantity, 0x0102);
    EXPECT_EQ(game.status.view(), "Alquilado");
}

TEST(MemberRecord, EveryFieldIsReadFromItsOffset) {
    const MemberRecord member = decoded<MemberRecord>(test::memberFixture(0x7FFFFFFF));
    EXPECT_EQ(member.name.view(), "Ana María Pérez"_cp);
    EXPECT_EQ(member.dni, 12345678);
    EXPECT_EQ(member.address.view(), "Calle Mayor 1");
    EXPECT_EQ(member.phone, -915550000);
    EXPECT_EQ(member.code, 0x7FFFFFFF);
}

// The whole record is compared, so bytes that no text fills must match the fixture as well.
TEST(MovieRecord, BuiltRecordIsWrittenByteForByteAsTheLayout) {
    MovieRecord movie;
    movie.rating = 3;
    movie.code = 7;
    movie.year = 1994;
    movie.renterCode = -70000;
    movie.price = 0x01020304;
    movie.returnDate = 20240131;
    movie.cast.assign("Actor Uno, Actriz Dos");
    movie.director.assign("Directora");
    movie.duration.assign("98 min");
    movie.quantity.assign("3");
    movie.title.assign("El título"_cp);
    movie.genre.assign("Drama");
    movie.status.assign("Disponible");
    EXPECT_EQ(encoded(movie), test::movieFixture(7));
}

TEST(GameRecord, BuiltRecordIsWrittenByteForByteAsTheLayout) {
    GameRecord game;
    game.name.assign("Juego de carreras");
    game.console.assign("Consola 16 bits");
    // 513 is 0x0201; its two bytes differ, so a swapped order would show.
    game.code = 513;
    game.price = -2;
    game.quantity = 0x0102;
    game.status.assign("Alquilado");
    EXPECT_EQ(encoded(game), test::gameFixture(513));
}

TEST(MemberRecord, BuiltRecordIsWrittenByteForByteAsTheLayout) {
    MemberRecord member;
    member.name.assign("Ana María Pérez"_cp);
    member.dni = 12345678;
    member.address.assign("Calle Mayor 1");
    member.phone = -915550000;
    member.code = -1;
    EXPECT_EQ(encoded(member), test::memberFixture(-1));
}

TEST(RecordLayouts, LittleEndianBytesInTheFile) {
    MovieRecord movie;
    movie.code = 0x11223344;
    movie.returnDate = -2;
    const MovieRecord::Bytes movieBytes = movie.encode();
    // The code takes bytes 4 to 7, lowest byte first. The return date below takes 20 to 23, where
    // -2 is 0xFFFFFFFE.
    EXPECT_EQ((Bytes{movieBytes.begin() + 4, movieBytes.begin() + 8}),
              (Bytes{0x44, 0x33, 0x22, 0x11}));
    EXPECT_EQ((Bytes{movieBytes.begin() + 20, movieBytes.begin() + 24}),
              (Bytes{0xFE, 0xFF, 0xFF, 0xFF}));

    GameRecord game;
    game.quantity = -1234;  // 0xFB2E
    const GameRecord::Bytes gameBytes = game.encode();
    EXPECT_EQ((Bytes{gameBytes.begin() + 206, gameBytes.begin() + 208}), (Bytes{0x2E, 0xFB}));
}

// Bytes past a text's length and any other byte a command does not touch go back as read.
TEST(RecordLayouts, ReadThenWrittenRecordsKeepEveryByte) {
    const Bytes movie = test::movieFixture(1, 0xEE);
    const Bytes game = test::gameFixture(1, 0xEE);
    const Bytes member = test::memberFixture(1, 0xEE);
    // Decoding has to keep the 0xEE bytes behind the texts, or the encoding could not give them
    // back.
    EXPECT_EQ(encoded(decoded<MovieRecord>(movie)), movie);
    EXPECT_EQ(encoded(decoded<GameRecord>(game)), game);
    EXPECT_EQ(encoded(decoded<MemberRecord>(member)), member);
}

TEST(RecordLayouts, DamagedLengthByteNeverReachesTheNextField) {
    Bytes bytes = test::memberFixture(5, 'z');
    bytes[0] = 0xFF;    // name claims 255 characters in a field of 100
    bytes[105] = 0x65;  // address claims 101

    const MemberRecord member = decoded<MemberRecord>(bytes);
    EXPECT_EQ(member.name.size(), 100u);
    // The claimed 255 is cut to the field's 100 bytes, so the view covers bytes 1 to 100, the fill
    // after the real name included.
    EXPECT_EQ(member.name.view(), std::string_view(reinterpret_cast<const char*>(&bytes[1]), 100));
    EXPECT_EQ(member.address.size(), 100u);
    // The number right after the name still reads correctly, so the false length did not shift or
    // overwrite it.
    EXPECT_EQ(member.dni, 12345678);
    // The damaged bytes themselves are not repaired behind the shop keeper's back.
    EXPECT_EQ(encoded(member), bytes);
}

}  // namespace
}  // namespace merlanto
