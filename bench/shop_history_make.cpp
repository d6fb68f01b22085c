// Makes a shop with a long history for the figures of `overdue` and `report`:
// `shop_history_make FOLDER LINES` writes 10,000 movies, 1,000 members and LINES history lines in
// the counter's own form (the records' fields before and after), a year of rentals and returns with
// a data change now and then, and leaves the records rented or not as the history says.
// `shop_history_make FOLDER LINES MOVIES FIRST` writes MOVIES movies instead, numbered from FIRST
// (the shops of a chain, whose catalogues overlap where their numbers do).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/cp437.h"
#include "store/file_steps.h"
#include "store/record_fields.h"
#include "store/records.h"

namespace {

using namespace merlanto;
using Json = nlohmann::ordered_json;

// Simulates a year of a shop in memory and writes both its history and the records it ends with.
// main fills the movies, then for each history line picks one, copies it, changes it and logs the
// copy and the result through line, with the time from timeText. The movies file is written only
// after that loop, from the same vector, so it matches the last state in the log. The random
// sequence is fixed, so the same LINES gives the same shop.
std::string timeText(std::int64_t secondsSince) {
    // From 2025-03-01 00:00 at the counter, one hour ahead of UTC.
    const auto day = std::chrono::sys_days{std::chrono::year{2025} / 3 / 1} +
                     std::chrono::days{secondsSince / 86400};
    // The calendar type takes care of month lengths: 90,000 seconds are one day and 3,600 seconds,
    // which gives 2025-03-02T01:00:00+01:00.
    const std::chrono::year_month_day date{day};
    const std::int64_t inDay = secondsSince % 86400;
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02lld:%02lld:%02lld+01:00",
                  static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), static_cast<long long>(inDay / 3600),
                  static_cast<long long>(inDay / 60 % 60), static_cast<long long>(inDay % 60));
    return text;
}

// A null before is written as JSON null, for a record with no earlier state. The ordered JSON type
// keeps the keys in the order they are set here. dump throws on text that is not valid UTF-8, so
// the fields must already be converted when they get here.
template <class Record>
std::string line(const std::string& time, const char* action, std::string_view file,
                 std::int64_t record, const Record* before, const Record& after) {
    Json entry;
    entry["time"] = time;
    entry["action"] = action;
    entry["file"] = file;
    entry["record"] = record;
    entry["before"] = before ? fieldsJson(namedFields(*before)) : Json(nullptr);
    entry["after"] = fieldsJson(namedFields(after));
    return entry.dump() + "\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 5) {
        std::cerr << "usage: shop_history_make FOLDER LINES [MOVIES FIRST]\n";
        return 2;
    }
    const std::string folder = argv[1];
    const long lines = std::atol(argv[2]);
    const int movieCount = argc == 5 ? std::atoi(argv[3]) : 10000;
    const int firstNumber = argc == 5 ? std::atoi(argv[4]) : 1;
    constexpr int memberCount = 1000;
    std::vector<MovieRecord> movies(movieCount);
    for (int i = 0; i < movieCount; ++i) {
        MovieRecord& movie = movies[static_cast<std::size_t>(i)];
        movie.rating = 1 + i % 4;
        movie.code = firstNumber + i;
        movie.year = 1950 + i % 75;
        movie.price = 100 + i % 400;
        movie.cast.assign("Actriz Principal, Actor Secundario");
        movie.director.assign("Directora de la Película"_cp);
        movie.duration.assign("118 min");
        movie.quantity.assign("2 copias");
        movie.genre.assign("Comedia dramática"_cp);
        movie.title.assign(std::string("El año de la película número "_cp) +
                           std::to_string(firstNumber + i));
        movie.status.assign(MOVIE_AVAILABLE);
    }
    std::ofstream history(folder + "/merlanto.log", std::ios::binary | std::ios::trunc);
    // A year of the counter: each step a few minutes later than the one before.
    const std::int64_t step = 365LL * 86400 / std::max(1L, lines);
    unsigned state = 12345;
    auto random = [&] {
        state = state * 1103515245u + 12345u;
        return state >> 8;
    };
    for (long n = 0; n < lines; ++n) {
        const std::string time = timeText(n * step);
        const auto record = static_cast<std::int64_t>(random() % movieCount);
        MovieRecord& movie = movies[static_cast<std::size_t>(record)];
        const MovieRecord before = movie;
        if (n % 10 == 9) {
            movie.price += 5;
            history << line(time, "change", MOVIES_FILE, record, &before, movie);
        } else if (movie.status == MOVIE_RENTED) {
            movie.status.assign(MOVIE_AVAILABLE);
            history << line(time, "return", MOVIES_FILE, record, &before, movie);
        } else {
            movie.status.assign(MOVIE_RENTED);
            movie.renterCode = static_cast<std::int32_t>(random() % memberCount);
            history << line(time, "rental", MOVIES_FILE, record, &before, movie);
        }
    }
    std::ofstream moviesFile(folder + "/nuevas.mto", std::ios::binary | std::ios::trunc);
    for (const MovieRecord& movie : movies) {
        const auto bytes = movie.encode();
        moviesFile.write(reinterpret_cast<const char*>(bytes.data()),
                         static_cast<std::streamsize>(bytes.size()));
    }
    std::ofstream games(folder + "/juegos.mto", std::ios::binary | std::ios::trunc);
    std::ofstream members(folder + "/socios.mto", std::ios::binary | std::ios::trunc);
    MemberRecord member{};
    member.address.assign("Calle Mayor, 1");
    for (std::int32_t code = 0; code < memberCount; ++code) {
        member.code = code;
        member.name.assign("Socio " + std::to_string(code));
        member.phone = 600000000 + code;
        const auto bytes = member.encode();
        members.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<std::streamsize>(bytes.size()));
    }
    return history.good() && moviesFile.good() ? 0 : 1;
}
