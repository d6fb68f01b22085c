// merlanto overdue: every movie and game rented out now, longest out first, with the time of its
// rental from the history and, for a movie, who has it and their phone; as a table, CSV or JSON.
#include <array>
#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/subcommand.h"
#include "app/text_columns.h"
#include "reading/overdue_rentals.h"
#include "store/cp437_text.h"
#include "store/csv_writer.h"
#include "store/history_log.h"

namespace merlanto {

namespace {

enum class OverdueFormat { text, csv, json };
constexpr std::array<Named<OverdueFormat>, 3> overdueFormats = {
    {{OverdueFormat::text, "text"}, {OverdueFormat::csv, "csv"}, {OverdueFormat::json, "json"}}};

struct OverdueRequest {
    std::optional<std::int64_t> days;  // only those out this many days or more
    OverdueFormat format = OverdueFormat::text;
};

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

void printTable(CommandOutput& out, const std::vector<OutRental>& rentals) {
    if (rentals.empty()) {
        out.line("nothing is rented out");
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
    printColumns(out, rows, {true, false, false, true, false, false});
    const std::int64_t games = static_cast<std::int64_t>(rentals.size()) - movies;
    out.line(std::to_string(rentals.size()) + " rented out: " + counted(movies, "movie") + ", " +
             counted(games, "game"));
}

// A CSV row with its line end, as the export writes them; a control character in a stored text
// shows as its glyph.
void printCsvRow(CommandOutput& out, const std::vector<std::string>& fields) {
    std::string row = csvRow(fields);
    while (!row.empty() && (row.back() == '\n' || row.back() == '\r'))
        row.pop_back();
    out.safeText(printableUtf8(row, FormatCharacters::kept) + "\r\n");
}

void printCsv(CommandOutput& out, const std::vector<OutRental>& rentals) {
    printCsvRow(out, std::vector<std::string>{"kind", "code", "title", "since", "days",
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
        printCsvRow(out, row);
    }
}

void printJson(CommandOutput& out, const std::vector<OutRental>& rentals) {
    using Json = nlohmann::ordered_json;
    out.safeText("[");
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
        // JSON escapes every control character, so the text is printable as it stands.
        out.safeText(first ? "\n  " : ",\n  ");
        out.safeText(item.dump(-1, ' ', false, Json::error_handler_t::replace));
        first = false;
    }
    out.safeText(first ? "]\n" : "\n]\n");
}

int runOverdue(const OverdueRequest& request, CommandOutput& out) {
    int problems = 0;
    const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    std::vector<OutRental> rentals =
        rentalsOut(now, [&](std::int64_t line, const std::string& why) {
            out.problem(std::string(HISTORY_FILE) + ":" + std::to_string(line) + ": " + why);
            ++problems;
        });
    if (request.days) {
        std::erase_if(rentals, [&](const OutRental& rental) {
            return !rental.days || *rental.days < *request.days;
        });
    }
    switch (request.format) {
        case OverdueFormat::text:
            printTable(out, rentals);
            break;
        case OverdueFormat::csv:
            printCsv(out, rentals);
            break;
        case OverdueFormat::json:
            printJson(out, rentals);
            break;
    }
    return problems == 0 ? 0 : 1;
}

SubcommandRun defineOverdue(CommandOptions& options) {
    const OptionValue days = options.value("--days", "N", "only those out N days or more");
    const ChoiceValue<OverdueFormat> format = options.choice<OverdueFormat>(
        "--format", "FORMAT", "text (the default), csv or json", overdueFormats, "formats");
    return [=](CommandOutput& out) {
        OverdueRequest request;
        if (const std::optional<std::string> count = days.get()) {
            request.days =
                decimalValue(*count, "--days", 0, std::numeric_limits<std::int32_t>::max());
        }
        request.format = format.get().value_or(OverdueFormat::text);
        return runOverdue(request, out);
    };
}

}  // namespace

extern const Subcommand overdueSubcommand;
constexpr Subcommand overdueSubcommand{
    "overdue", "list the movies and games rented out now, longest out first",
    "  merlanto overdue --days 3        what has been out three days or more, and with whom",
    "  merlanto overdue                     every rental out, with who has it\n"
    "  merlanto overdue --days 3            what has been out three days or more\n"
    "  merlanto overdue --format json       the same for other programs",
    defineOverdue};

}  // namespace merlanto
