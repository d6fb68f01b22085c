// Makes a history for the command-line figures: `history_make FOLDER LINES` writes LINES lines
// to FOLDER/merlanto.log in the form the counter writes them (time, action, file, record, the
// movie before and after): rentals and returns of 10,000 movies to 1,000 members, one change
// in ten a change of price. Written in one go, without the flush the counter gives each line.
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <string>

#include "filled_movie.h"

#include "base/cp437.h"
#include "store/file_steps.h"
#include "store/record_fields.h"
#include "store/records.h"

namespace {

int makeHistory(int argc, char** argv) {
    using namespace merlanto;
    if (argc != 3) {
        std::cerr << "usage: history_make FOLDER LINES\n";
        return 2;
    }
    const std::string folder = argv[1];
    const long lines = std::atol(argv[2]);
    std::ofstream log(folder + "/merlanto.log", std::ios::binary | std::ios::trunc);
    MovieRecord movie = filledMovie();
    movie.rating = 2;
    movie.year = 1999;
    movie.returnDate = 20260101;
    for (long i = 0; i < lines; ++i) {
        const long number = i % 10000;
        movie.code = static_cast<std::int32_t>(number + 1);
        movie.title.assign(std::string("El año de la película número "_cp) +
                           std::to_string(number + 1));
        movie.price = static_cast<std::int32_t>(100 + i % 400);
        MovieRecord after = movie;
        const char* action = "change";
        if (i % 10 == 9) {
            after.price += 25;
        } else if ((i / 10000) % 2 == 0) {
            action = "rental";
            movie.status.assign(MOVIE_AVAILABLE);
            after.status.assign(MOVIE_RENTED);
            after.renterCode = static_cast<std::int32_t>(i % 1000);
        } else {
            action = "return";
            movie.status.assign(MOVIE_RENTED);
            movie.renterCode = static_cast<std::int32_t>(i % 1000);
            after.status.assign(MOVIE_AVAILABLE);
        }
        nlohmann::ordered_json line;
        line["time"] = "2026-12-" + std::to_string(10 + i % 20) + "T10:15:00+01:00";
        line["action"] = action;
        line["file"] = MOVIES_FILE;
        line["record"] = number;
        line["before"] = fieldsJson(namedFields(movie));
        line["after"] = fieldsJson(namedFields(after));
        log << line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
    }
    return log.good() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return makeHistory(argc, argv);
    } catch (const std::exception& error) {
        std::cerr << "history_make: " << error.what() << "\n";
        return 1;
    }
}
