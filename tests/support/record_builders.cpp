/*
 * Makes each kind of record in two ways from the same field values: as the program's record,
 * filled member by member, and as a zeroed block of bytes with the values put at fixed offsets.
 * The two are written out separately so that one can check the other, which means a change to a
 * record's fields or layout has to be made in both.
 */
#include "support/record_builders.h"

#include <algorithm>
#include <stdexcept>

namespace merlanto::test {

namespace {

template <std::size_t N>
void setText(ShortString<N>& field, std::string_view text, std::uint8_t remnant) {
    // Throws rather than shortens, so a fixture holds exactly the text the test gave; a text of N
    // characters still fits.
    if (text.size() > N) throw std::invalid_argument("fixture text too long");
    field.assign(text);
    auto raw = field.raw();
    // The 1 skips the length byte. With remnant '~', "3" in a 200-character field puts 1 in byte
    // 0, '3' in byte 1 and '~' in bytes 2 to 200.
    std::fill(raw.begin() + 1 + static_cast<std::ptrdiff_t>(text.size()), raw.end(),
              static_cast<char>(remnant));
}

}  // namespace

MovieRecord movie(const MovieFields& fields, std::uint8_t remnant) {
    MovieRecord m;
    m.rating = fields.rating;
    m.code = fields.code;
    m.year = fields.year;
    m.renterCode = fields.renterCode;
    m.price = fields.price;
    m.returnDate = fields.returnDate;
    setText(m.cast, fields.cast, remnant);
    setText(m.director, fields.director, remnant);
    setText(m.duration, fields.duration, remnant);
    setText(m.quantity, fields.quantity, remnant);
    setText(m.title, fields.title, remnant);
    setText(m.genre, fields.genre, remnant);
    setText(m.status, fields.status, remnant);
    return m;
}

GameRecord game(const GameFields& fields, std::uint8_t remnant) {
    GameRecord g;
    setText(g.name, fields.name, remnant);
    setText(g.console, fields.console, remnant);
    g.code = fields.code;
    g.price = fields.price;
    g.quantity = fields.quantity;
    setText(g.status, fields.status, remnant);
    return g;
}

MemberRecord member(const MemberFields& fields, std::uint8_t remnant) {
    MemberRecord m;
    setText(m.name, fields.name, remnant);
    m.dni = fields.dni;
    setText(m.address, fields.address, remnant);
    m.phone = fields.phone;
    m.code = fields.code;
    return m;
}

// Movie: six numbers of four bytes from 0, then seven texts of 200 characters from 24.
Bytes movieBytes(const MovieFields& fields, std::uint8_t remnant) {
    Bytes bytes(MovieRecord::size, 0);
    putInt32(bytes, 0, fields.rating);
    putInt32(bytes, 4, fields.code);
    putInt32(bytes, 8, fields.year);
    putInt32(bytes, 12, fields.renterCode);
    putInt32(bytes, 16, fields.price);
    putInt32(bytes, 20, fields.returnDate);
    // Each text takes 201 bytes, a length byte and 200 characters, so the second starts at 24 +
    // 201 = 225 and the last ends at 1230 + 201 = 1431.
    putText(bytes, 24, 200, fields.cast, remnant);
    putText(bytes, 225, 200, fields.director, remnant);
    putText(bytes, 426, 200, fields.duration, remnant);
    putText(bytes, 627, 200, fields.quantity, remnant);
    putText(bytes, 828, 200, fields.title, remnant);
    putText(bytes, 1029, 200, fields.genre, remnant);
    putText(bytes, 1230, 200, fields.status, remnant);
    return bytes;
}

// Game: name at 0 and console at 101 (100 characters each), code 202, price 204 and
// quantity 206 of two bytes, status at 208 (12 characters).
Bytes gameBytes(const GameFields& fields, std::uint8_t remnant) {
    Bytes bytes(GameRecord::size, 0);
    putText(bytes, 0, 100, fields.name, remnant);
    putText(bytes, 101, 100, fields.console, remnant);
    putInt16(bytes, 202, fields.code);
    putInt16(bytes, 204, fields.price);
    putInt16(bytes, 206, fields.quantity);
    // With its length byte the status takes 13 bytes, so the fields end at 208 + 13 = 221.
    putText(bytes, 208, 12, fields.status, remnant);
    return bytes;
}

// Member: name at 0 and address at 105 (100 characters each), D.N.I. at 101, phone at 206 and
// code at 210 of four bytes.
Bytes memberBytes(const MemberFields& fields, std::uint8_t remnant) {
    Bytes bytes(MemberRecord::size, 0);
    putText(bytes, 0, 100, fields.name, remnant);
    putInt32(bytes, 101, fields.dni);
    // Numbers and texts follow each other without padding: 101 + 4 = 105 here, and the phone comes
    // at 105 + 101 = 206.
    putText(bytes, 105, 100, fields.address, remnant);
    putInt32(bytes, 206, fields.phone);
    putInt32(bytes, 210, fields.code);
    return bytes;
}

}  // namespace merlanto::test
