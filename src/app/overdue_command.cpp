// merlanto overdue: every movie and game rented out now, longest out first, with the time of its
// rental from the history and, for a movie, who has it and their phone; as a table, CSV or JSON.
#include <chrono>
#include <iostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/reading_commands.h"
#include "app/text_columns.h"
#include "reading/overdue_rentals.h"
#include "store/cp437_text.h"
#include "store/csv_writer.h"
#include "store/history_log.h"

namespace merlanto {

namespace {

constexpr std::size_t widestTitle = 40;

std::string kindName(RentalKind kind) {
    return kind == RentalKind::movie ? "movie" : "game";
}

// "2026-03-02 10:15" of "2026-03-02T10:15:00+01:00": the counter's own clock.
std::string shortTime(const std::string& time) {
    if (time.size() >= 16 && time[10] == 'T') return time.substr(0, 10) + " " + time.substr(11, 5);
    return time;
}

std::string memberText(const RenterContact& renter) {
    std::string text = std::to_string(renter.code);
    if (!renter.name) return text + " (no member has this code)";
    text += " " + *renter.name;
    if (renter.phone) text += ", " + std::to_string(*renter.phone);
    return text;
}

void printTable(const std::vector<OutRental>& rentals) {
    if (rentals.empty()) {
        std::cout << "nothing is rented out\n";
        return;
    }
    std::vector<std::vector<std::string>> rows{
        {"DAYS", "SINCE", "KIND", "CODE", "TITLE", "MEMBER"}};
    std::int64_t movies = 0;
    for (const OutRental& rental : rentals) {
        if (rental.kind == RentalKind::movie) ++movies;
        rows.push_back({rental.days ? std::to_string(*rental.days) : "?",
                        rental.since ? shortTime(printableUtf8(*rental.since)) : "unknown",
                        kindName(rental.kind), std::to_string(rental.code),
                        cutTo(rental.title, widestTitle),
                        rental.renter ? memberText(*rental.renter) : ""});
    }
    std::cout << alignedColumns(rows, {true, false, false, true, false, false});
    const std::int64_t games = static_cast<std::int64_t>(rentals.size()) - movies;
    std::cout << rentals.size() << " rented out: " << movies
              << (movies == 1 ? " movie, " : " movies, ") << games
              << (games == 1 ? " game" : " games") << "\n";
}

void printCsv(const std::vector<OutRental>& rentals) {
    std::cout << csvRow(std::vector<std::string>{"kind", "code", "title", "since", "days",
                                                 "member_code", "member_name", "member_phone"});
    for (const OutRental& rental : rentals) {
        std::vector<std::string> row{kindName(rental.kind),
                                     std::to_string(rental.code),
                                     rental.title,
                                     rental.since.value_or(""),
                                     rental.days ? std::to_string(*rental.days) : "",
                                     "",
                                     "",
                                     ""};
        if (rental.renter) {
            row[5] = std::to_string(rental.renter->code);
            row[6] = rental.renter->name.value_or("");
            row[7] = rental.renter->phone ? std::to_string(*rental.renter->phone) : "";
        }
        std::cout << csvRow(row);
    }
}

void printJson(const std::vector<OutRental>& rentals) {
    using Json = nlohmann::ordered_json;
    std::cout << "[";
    bool first = true;
    for (const OutRental& rental : rentals) {
        Json item;
        item["kind"] = kindName(rental.kind);
        item["code"] = rental.code;
        item["title"] = rental.title;
        item["since"] = rental.since ? Json(*rental.since) : Json(nullptr);
        item["days"] = rental.days ? Json(*rental.days) : Json(nullptr);
        item["member"] = nullptr;
        if (rental.renter) {
            item["member"] =
                Json{{"code", rental.renter->code},
                     {"name", rental.renter->name ? Json(*rental.renter->name) : Json(nullptr)},
                     {"phone", rental.renter->phone ? Json(*rental.renter->phone) : Json(nullptr)}};
        }
        std::cout << (first ? "\n  " : ",\n  ")
                  << item.dump(-1, ' ', false, Json::error_handler_t::replace);
        first = false;
    }
    std::cout << (first ? "]\n" : "\n]\n");
}

}  // namespace

int runOverdue(const OverdueRequest& request) {
    int problems = 0;
    const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    std::vector<OutRental> rentals =
        rentalsOut(now, [&](std::int64_t line, const std::string& why) {
            std::cerr << HISTORY_FILE << ":" << line << ": " << why << "\n";
            ++problems;
        });
    if (request.days) {
        std::erase_if(rentals, [&](const OutRental& rental) {
            return !rental.days || *rental.days < *request.days;
        });
    }
    if (request.format == "csv") {
        printCsv(rentals);
    } else if (request.format == "json") {
        printJson(rentals);
    } else {
        printTable(rentals);
    }
    std::cout.flush();
    if (!std::cout) {
        std::cerr << "merlanto: cannot write the list to standard output\n";
        return 1;
    }
    return problems == 0 ? 0 : 1;
}

}  // namespace merlanto
