// Where each kind of record lives in the chain's database: its table, the columns a COPY fills,
// and how a record's fields become a row (texts in UTF-8 as a reader outside the counter shows
// them, numbers as numbers) beside the record's exact bytes, from which the file is rebuilt.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "chain/copy_rows.h"
#include "reading/shop_records.h"
#include "store/file_steps.h"
#include "store/records.h"

namespace merlanto {

template <class Record>
struct RecordTable;

template <>
struct RecordTable<MovieRecord> {
    static constexpr std::string_view file = MOVIES_FILE;
    static constexpr std::string_view table = "merlanto.movies";
    static constexpr std::string_view copy =
        "COPY merlanto.movies (shop_id, record, published, code, title, year, genre, duration, "
        "director, \"cast\", rating, quantity, price, return_date, renter, status, bytes) FROM "
        "STDIN (FORMAT binary)";
    static constexpr int columns = 17;
    static void putFields(CopyRows& row, const MovieRecord& movie) {
        row.int32(movie.code);
        row.text(shownText(movie.title));
        row.int32(movie.year);
        row.text(shownText(movie.genre));
        row.text(shownText(movie.duration));
        row.text(shownText(movie.director));
        row.text(shownText(movie.cast));
        row.int32(movie.rating);
        row.text(shownText(movie.quantity));
        row.int32(movie.price);
        row.int32(movie.returnDate);
        row.int32(movie.renterCode);
        row.text(shownText(movie.status));
    }
};

template <>
struct RecordTable<GameRecord> {
    static constexpr std::string_view file = GAMES_FILE;
    static constexpr std::string_view table = "merlanto.games";
    static constexpr std::string_view copy =
        "COPY merlanto.games (shop_id, record, published, code, name, console, price, quantity, "
        "status, bytes) FROM STDIN (FORMAT binary)";
    static constexpr int columns = 10;
    static void putFields(CopyRows& row, const GameRecord& game) {
        row.int16(game.code);
        row.text(shownText(game.name));
        row.text(shownText(game.console));
        row.int16(game.price);
        row.int16(game.quantity);
        row.text(shownText(game.status));
    }
};

template <>
struct RecordTable<MemberRecord> {
    static constexpr std::string_view file = MEMBERS_FILE;
    static constexpr std::string_view table = "merlanto.members";
    static constexpr std::string_view copy =
        "COPY merlanto.members (shop_id, record, published, code, name, dni, address, phone, "
        "bytes) FROM STDIN (FORMAT binary)";
    static constexpr int columns = 9;
    static void putFields(CopyRows& row, const MemberRecord& member) {
        row.int32(member.code);
        row.text(shownText(member.name));
        row.int32(member.dni);
        row.text(shownText(member.address));
        row.int32(member.phone);
    }
};

// One record as a row of its table: the shop, its number, the publication that wrote it, its
// fields and its bytes.
template <class Record>
void putRecordRow(CopyRows& rows, std::int64_t shopId, std::int64_t number,
                  std::int64_t publication, std::span<const std::uint8_t> bytes) {
    Record record;
    record.decode(bytes.template first<Record::size>());
    rows.beginRow(RecordTable<Record>::columns);
    rows.int64(shopId);
    rows.int64(number);
    rows.int64(publication);
    RecordTable<Record>::putFields(rows, record);
    rows.bytes(bytes);
}

}  // namespace merlanto
