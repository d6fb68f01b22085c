// One builder for each kind of record the shop keeps: the fields with plain defaults, named
// where a test sets them (movie({.code = 8, .title = "Alien"})), and the record they make,
// either as the program's record or as the bytes a file holds, laid out by hand at the file's
// offsets without the record codecs, so that a codec fault cannot hide in its own fixture.
// Texts are given as the records hold them, in code page 437.
#pragma once

#include <cstdint>
#include <string_view>

#include "store/records.h"
#include "support/record_fixtures.h"

namespace merlanto::test {

// In the order of the record's layout.
struct MovieFields {
    std::int32_t rating = 2;
    std::int32_t code = 7;
    std::int32_t year = 1997;
    std::int32_t renterCode = 0;
    std::int32_t price = 300;
    std::int32_t returnDate = 0;
    std::string_view cast = "Leonardo DiCaprio, Kate Winslet";
    std::string_view director = "James Cameron";
    std::string_view duration = "194 min";
    std::string_view quantity = "3";
    std::string_view title = "Titanic";
    std::string_view genre = "Drama";
    std::string_view status = "Disponible";
};

struct GameFields {
    std::string_view name = "Sonic";
    std::string_view console = "Mega Drive";
    std::int16_t code = 1;
    std::int16_t price = 300;
    std::int16_t quantity = 2;
    std::string_view status = "Disponible";
};

struct MemberFields {
    std::string_view name = "Ana Lopez";
    std::int32_t dni = 12345678;
    std::string_view address = "Calle Mayor 1";
    std::int32_t phone = 915550015;
    std::int32_t code = 15;
};

// With remnant != 0 the bytes past each text's length carry that byte, as records written
// after longer texts do; a rewrite that does not carry them over then shows.
MovieRecord movie(const MovieFields& fields = {}, std::uint8_t remnant = 0);
GameRecord game(const GameFields& fields = {}, std::uint8_t remnant = 0);
MemberRecord member(const MemberFields& fields = {}, std::uint8_t remnant = 0);

Bytes movieBytes(const MovieFields& fields = {}, std::uint8_t remnant = 0);
Bytes gameBytes(const GameFields& fields = {}, std::uint8_t remnant = 0);
Bytes memberBytes(const MemberFields& fields = {}, std::uint8_t remnant = 0);

}  // namespace merlanto::test
