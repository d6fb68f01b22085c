// The three record kinds of the shop's files (movies, games, members) with their byte layouts,
// and the status words their files hold. Each record is encoded to and decoded from exactly the
// bytes of one record in its file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "store/short_string.h"

namespace merlanto {

// Movies use the feminine form, games the masculine one; a rental test compares the whole text.
inline constexpr std::string_view MOVIE_AVAILABLE = "Disponible";
inline constexpr std::string_view MOVIE_RENTED = "Alquilada";
inline constexpr std::string_view GAME_AVAILABLE = "Disponible";
inline constexpr std::string_view GAME_RENTED = "Alquilado";

// One movie of "nuevas.mto". Offsets: rating 0, code 4, year 8, renterCode 12, price 16,
// returnDate 20, then the texts of 201 bytes each from 24: cast, director, duration,
// quantity, title, genre, status.
struct MovieRecord {
    static constexpr std::size_t size = 1431;
    using Bytes = std::array<std::uint8_t, size>;

    std::int32_t rating = 0;  // 1 to 4, see the rating table
    std::int32_t code = 0;
    std::int32_t year = 0;
    std::int32_t renterCode = 0;  // member code of the last renter
    std::int32_t price = 0;
    std::int32_t returnDate = 0;  // a plain number as typed
    ShortString<200> cast;
    ShortString<200> director;
    ShortString<200> duration;
    ShortString<200> quantity;  // free text, unlike the game's number
    ShortString<200> title;
    ShortString<200> genre;
    ShortString<200> status;  // MOVIE_AVAILABLE or MOVIE_RENTED

    void encode(std::span<std::uint8_t, size> out) const;
    void decode(std::span<const std::uint8_t, size> in);
    Bytes encode() const;
};

// One game of "juegos.mto". Offsets: name 0, console 101, code 202, price 204, quantity 206,
// status 208.
struct GameRecord {
    static constexpr std::size_t size = 221;
    using Bytes = std::array<std::uint8_t, size>;

    ShortString<100> name;
    ShortString<100> console;
    std::int16_t code = 0;
    std::int16_t price = 0;
    std::int16_t quantity = 0;
    ShortString<12> status;  // GAME_AVAILABLE or GAME_RENTED

    void encode(std::span<std::uint8_t, size> out) const;
    void decode(std::span<const std::uint8_t, size> in);
    Bytes encode() const;
};

// One member of "socios.mto". Offsets: name 0, dni 101, address 105, phone 206, code 210.
struct MemberRecord {
    static constexpr std::size_t size = 214;
    using Bytes = std::array<std::uint8_t, size>;

    ShortString<100> name;
    std::int32_t dni = 0;
    ShortString<100> address;
    std::int32_t phone = 0;
    std::int32_t code = 0;

    void encode(std::span<std::uint8_t, size> out) const;
    void decode(std::span<const std::uint8_t, size> in);
    Bytes encode() const;
};

}  // namespace merlanto
