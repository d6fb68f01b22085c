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

#include "app/chain_failures.h"
#include "app/subcommand.h"
#include "app/text_columns.h"
#include "app/user_language.h"
#include "base/translation.h"
#include "chain/chain_figures.h"
#include "chain/chain_schema.h"
#include "chain/database.h"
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
    std::optional<ChainAsked> chain;  // the chain's list rather than the shop's
};

// Only the text table shortens titles to this; the CSV and JSON forms carry them whole.
constexpr std::size_t widestTitle = 40;

// The kind as the CSV and JSON name it, for other programs.
std::string kindName(RentalKind kind) {
    return kind == RentalKind::movie ? "movie" : "game";
}

// "02/03/2026" (in Spanish; "2026-03-02" in the C locale) of "2026-03-02T10:15:00+01:00": the day
// on the counter's own calendar (the whole days out are beside it; the hour is in the CSV and
// the JSON, with the time as the history has it).
std::string shortTime(const std::string& time) {
    if (time.size() >= 16 && time[10] == 'T') return localDate(time.substr(0, 10));
    return time;
}

std::string memberText(const RenterContact& renter) {
    const std::string code = std::to_string(renter.code);
    if (!renter.name) return filled(tr("{1} (no such member)"), {code});
    // The phone before the name, so that a name cut to the width leaves the number to call.
    if (!renter.phone) return code + " " + *renter.name;
    return filled(tr("{1} {2} {3}"), {code, std::to_string(*renter.phone), *renter.name});
}

// With `withShops`, a first column names each rental's shop of the chain.
void printTable(CommandOutput& out, const std::vector<OutRental>& rentals, bool withShops) {
    if (rentals.empty()) {
        out.line(tr("nothing is rented out"));
        return;
    }
    std::vector<bool> rightAligned{true, false, false, true, false, false};
    std::vector<std::string> heading{tr("DAYS"), tr("SINCE"), tr("KIND"),
                                     tr("CODE"), tr("TITLE"), tr("MEMBER")};
    const std::size_t first = withShops ? 1 : 0;
    if (withShops) {
        rightAligned.insert(rightAligned.begin(), false);
        heading.insert(heading.begin(), tr("SHOP"));
    }
    TextTable table(rightAligned);
    table.row(heading);
    // The title and the member's name give way to the width, and a shop's long name.
    table.mayCut(first + 4, 12);
    table.mayCut(first + 5, 22);
    if (withShops) table.mayCut(0, 8);
    std::int64_t movies = 0;
    for (const OutRental& rental : rentals) {
        if (rental.kind == RentalKind::movie) ++movies;
        std::vector<std::string> cells{rental.days ? localNumber(*rental.days) : "?",
                                       rental.since ? shortTime(*rental.since) : tr("unknown"),
                                       rental.kind == RentalKind::movie ? tr("movie") : tr("game"),
                                       std::to_string(rental.code),
                                       rental.title,
                                       rental.renter ? memberText(*rental.renter) : ""};
        if (withShops) cells.insert(cells.begin(), rental.shop);
        table.row(std::move(cells));
    }
    table.print(out, outputWidth());
    const auto count = static_cast<std::int64_t>(rentals.size());
    out.line(counted(count, "{1} rented out: {2}, {3}", "{1} rented out: {2}, {3}",
                     {counted(movies, "{1} movie", "{1} movies"),
                      counted(count - movies, "{1} game", "{1} games")}));
}

// A CSV row with its line end, as the export writes them; a control character in a stored text
// shows as its glyph.
void printCsvRow(CommandOutput& out, const std::vector<std::string>& fields) {
    std::string row = csvRow(fields);
    while (!row.empty() && (row.back() == '\n' || row.back() == '\r'))
        row.pop_back();
    out.safeText(printableUtf8(row, FormatCharacters::kept) + "\r\n");
}

void printCsv(CommandOutput& out, const std::vector<OutRental>& rentals, bool withShops) {
    std::vector<std::string> heading{"kind", "code",        "title",       "since",
                                     "days", "member_code", "member_name", "member_phone"};
    if (withShops) heading.insert(heading.begin(), "shop");
    printCsvRow(out, heading);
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
        if (withShops) row.insert(row.begin(), rental.shop);
        printCsvRow(out, row);
    }
}

void printJson(CommandOutput& out, const std::vector<OutRental>& rentals, bool withShops) {
    using Json = nlohmann::ordered_json;
    out.safeText("[");
    bool first = true;
    for (const OutRental& rental : rentals) {
        Json item;
        if (withShops) item["shop"] = rental.shop;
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

// The rentals out now: the shop's, or with `chain` those of the chain's shops. Lines of a
// history that are no entry are told, and make the status 1.
struct RentalsFound {
    std::vector<OutRental> rentals;
    int problems = 0;
};

RentalsFound shopRentals(CommandOutput& out, std::chrono::sys_seconds now) {
    RentalsFound found;
    found.rentals = rentalsOut(now, [&](std::int64_t line, const std::string& why) {
        out.problem(filled(tr("{1}:{2}: {3}"), {HISTORY_FILE, std::to_string(line), why}));
        ++found.problems;
    });
    return found;
}

RentalsFound chainRentals(const ChainAsked& chain, CommandOutput& out,
                          std::chrono::sys_seconds now) {
    RentalsFound found;
    Database database(chain.address, "merlanto overdue");
    checkChainSchema(database);
    found.rentals =
        chainRentalsOut(database, chainShops(database, chain.shops), now,
                        [&](const std::string& shop, std::int64_t line, const std::string& why) {
                            out.problem(filled(tr("{1}: {2}:{3}: {4}"),
                                               {shop, HISTORY_FILE, std::to_string(line), why}));
                            ++found.problems;
                        });
    return found;
}

int runOverdue(const OverdueRequest& request, CommandOutput& out) {
    const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    RentalsFound found;
    if (request.chain) {
        const int status = tellingChainFailures(out, [&] {
            found = chainRentals(*request.chain, out, now);
            return 0;
        });
        if (status != 0) return status;
    } else {
        found = shopRentals(out, now);
    }
    std::vector<OutRental>& rentals = found.rentals;
    if (request.days) {
        std::erase_if(rentals, [&](const OutRental& rental) {
            return !rental.days || *rental.days < *request.days;
        });
    }
    const bool withShops = request.chain.has_value();
    switch (request.format) {
        case OverdueFormat::text:
            printTable(out, rentals, withShops);
            break;
        case OverdueFormat::csv:
            printCsv(out, rentals, withShops);
            break;
        case OverdueFormat::json:
            printJson(out, rentals, withShops);
            break;
    }
    return found.problems == 0 ? 0 : 1;
}

SubcommandRun defineOverdue(CommandOptions& options) {
    const OptionValue days =
        options.value("--days", "N", toTranslate("only those out N days or more"));
    const ChoiceValue<OverdueFormat> format = options.choice<OverdueFormat>(
        "--format", "FORMAT", toTranslate("text (the default), csv or json"), overdueFormats,
        toTranslate("formats"));
    const OptionValue database = options.value(
        "--database", "URL",
        toTranslate("the chain's list: every shop published to this database (as libpq takes "
                    "it), or those --shop names, with the shop of each rental"));
    const OptionValue shops = options.value(
        "--shop", "NAME", toTranslate("with --database, only this shop; may be given again"));
    return [=](CommandOutput& out) {
        OverdueRequest request;
        if (const std::optional<std::string> count = days.get()) {
            request.days =
                decimalValue(*count, "--days", 0, std::numeric_limits<std::int32_t>::max());
        }
        request.format = format.get().value_or(OverdueFormat::text);
        if (const std::optional<std::string> address = database.get()) {
            request.chain = ChainAsked{*address, shops.all()};
        } else if (!shops.all().empty()) {
            throw UsageError{tr("--shop names a shop of the chain: give --database too")};
        }
        return runOverdue(request, out);
    };
}

}  // namespace

extern const Subcommand overdueSubcommand;
constexpr Subcommand overdueSubcommand{
    "overdue", toTranslate("list the movies and games rented out now, longest out first"),
    toTranslate("  merlanto overdue --days 3        what has been out three days or more, and "
                "with whom"),
    toTranslate("  merlanto overdue                     every rental out, with who has it\n"
                "  merlanto overdue --days 3            what has been out three days or more\n"
                "  merlanto overdue --format json       the same for other programs"),
    defineOverdue};

}  // namespace merlanto
