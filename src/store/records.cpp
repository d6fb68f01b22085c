/*
 * Turns movie, game and member records into the fixed byte layouts of their files and back. Each
 * layout is a table of offsets that encode and decode share, so the two directions agree as long
 * as both name the same offset for a field. Numbers go through the byte_order.h helpers, while
 * texts are copied as whole fields, length byte and unused tail included. The encode overloads
 * without a parameter fill a new array through the ones that write into a caller's span.
 */
#include "store/records.h"

#include "store/byte_order.h"

namespace merlanto {

namespace {

// Field offsets of the three layouts. Fields follow one another without gaps, so an integer
// may start at an odd offset.
namespace movie {
constexpr std::size_t rating = 0;
constexpr std::size_t code = 4;
constexpr std::size_t year = 8;
constexpr std::size_t renterCode = 12;
constexpr std::size_t price = 16;
constexpr std::size_t returnDate = 20;
constexpr std::size_t cast = 24;
// A text takes 201 bytes, the length byte and 200 characters, so cast at 24 puts director at 24 +
// 201 = 225.
constexpr std::size_t director = 225;
constexpr std::size_t duration = 426;
constexpr std::size_t quantity = 627;
constexpr std::size_t title = 828;
constexpr std::size_t genre = 1029;
constexpr std::size_t status = 1230;
// 1230 + 201 = 1431. This checks the end of the last field only; a wrong offset further up still
// compiles.
static_assert(status + ShortString<200>::byteSize == MovieRecord::size);
}  // namespace movie

namespace game {
constexpr std::size_t name = 0;
constexpr std::size_t console = 101;
// Two texts of 101 bytes come first, so the 2-byte numbers start at 202; status then ends at 208 +
// 13 = 221.
constexpr std::size_t code = 202;
constexpr std::size_t price = 204;
constexpr std::size_t quantity = 206;
constexpr std::size_t status = 208;
static_assert(status + ShortString<12>::byteSize == GameRecord::size);
}  // namespace game

namespace member {
constexpr std::size_t name = 0;
constexpr std::size_t dni = 101;
constexpr std::size_t address = 105;
constexpr std::size_t phone = 206;
constexpr std::size_t code = 210;
static_assert(code + 4 == MemberRecord::size);
}  // namespace member

// Cuts the field's exact width out of the record as the fixed-size span loadFrom takes, so the
// width follows from N. The caller must make sure that offset + N + 1 lies within the record.
template <std::size_t N>
void loadText(ShortString<N>& text, std::span<const std::uint8_t> bytes, std::size_t offset) {
    text.loadFrom(bytes.subspan(offset).template first<ShortString<N>::byteSize>());
}

template <std::size_t N>
void storeText(const ShortString<N>& text, std::span<std::uint8_t> bytes, std::size_t offset) {
    text.storeTo(bytes.subspan(offset).template first<ShortString<N>::byteSize>());
}

}  // namespace

// The offsets decide where a field lands, not the order of the calls. A field left out here would
// leave the caller's old bytes in its place.
void MovieRecord::encode(std::span<std::uint8_t, size> out) const {
    storeInt32(out, movie::rating, rating);
    storeInt32(out, movie::code, code);
    storeInt32(out, movie::year, year);
    storeInt32(out, movie::renterCode, renterCode);
    storeInt32(out, movie::price, price);
    storeInt32(out, movie::returnDate, returnDate);
    storeText(cast, out, movie::cast);
    storeText(director, out, movie::director);
    storeText(duration, out, movie::duration);
    storeText(quantity, out, movie::quantity);
    storeText(title, out, movie::title);
    storeText(genre, out, movie::genre);
    storeText(status, out, movie::status);
}

// Replaces every field and tests no value: a rating outside 1 to 4 is taken as it stands, and a
// text's length byte above 200 is kept but read as 200 by ShortString::size().
void MovieRecord::decode(std::span<const std::uint8_t, size> in) {
    rating = loadInt32(in, movie::rating);
    code = loadInt32(in, movie::code);
    year = loadInt32(in, movie::year);
    renterCode = loadInt32(in, movie::renterCode);
    price = loadInt32(in, movie::price);
    returnDate = loadInt32(in, movie::returnDate);
    loadText(cast, in, movie::cast);
    loadText(director, in, movie::director);
    loadText(duration, in, movie::duration);
    loadText(quantity, in, movie::quantity);
    loadText(title, in, movie::title);
    loadText(genre, in, movie::genre);
    loadText(status, in, movie::status);
}

std::int32_t MovieRecord::codeIn(std::span<const std::uint8_t, size> in) {
    return loadInt32(in, movie::code);
}

MovieRecord::Bytes MovieRecord::encode() const {
    Bytes bytes{};
    // The array converts to the fixed-size span, which selects the overload with a parameter.
    encode(bytes);
    return bytes;
}

void GameRecord::encode(std::span<std::uint8_t, size> out) const {
    storeText(name, out, game::name);
    storeText(console, out, game::console);
    // These three numbers are 16 bits wide, unlike a movie's, so 32767 is the largest a game can
    // hold.
    storeInt16(out, game::code, code);
    storeInt16(out, game::price, price);
    storeInt16(out, game::quantity, quantity);
    storeText(status, out, game::status);
}

void GameRecord::decode(std::span<const std::uint8_t, size> in) {
    loadText(name, in, game::name);
    loadText(console, in, game::console);
    code = loadInt16(in, game::code);
    price = loadInt16(in, game::price);
    quantity = loadInt16(in, game::quantity);
    loadText(status, in, game::status);
}

GameRecord::Bytes GameRecord::encode() const {
    Bytes bytes{};
    encode(bytes);
    return bytes;
}

void MemberRecord::encode(std::span<std::uint8_t, size> out) const {
    storeText(name, out, member::name);
    // Stored as a 32-bit number between the two texts, so leading zeros are not kept.
    storeInt32(out, member::dni, dni);
    storeText(address, out, member::address);
    storeInt32(out, member::phone, phone);
    storeInt32(out, member::code, code);
}

void MemberRecord::decode(std::span<const std::uint8_t, size> in) {
    loadText(name, in, member::name);
    dni = loadInt32(in, member::dni);
    loadText(address, in, member::address);
    phone = loadInt32(in, member::phone);
    code = loadInt32(in, member::code);
}

MemberRecord::Bytes MemberRecord::encode() const {
    Bytes bytes{};
    encode(bytes);
    return bytes;
}

}  // namespace merlanto
