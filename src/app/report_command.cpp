// merlanto report: what the history says the shop did, day by day and in total, and what was
// rented most; as text, and as a page when asked.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/chain_failures.h"
#include "app/report_page.h"
#include "app/subcommand.h"
#include "app/text_columns.h"
#include "app/user_language.h"
#include "base/translation.h"
#include "chain/chain_figures.h"
#include "chain/chain_schema.h"
#include "chain/database.h"
#include "reading/shop_report.h"
#include "store/history_log.h"
#include "store/shop_files.h"
#include "store/text_files.h"

namespace merlanto {

namespace {

// Filled by defineReport(), which has checked the dates and their order by the time runReport()
// sees them. An absent end leaves the period open on that side.
struct ReportRequest {
    std::optional<std::string> from;  // YYYY-MM-DD, both ends included
    std::optional<std::string> to;
    std::optional<std::string> htmlFile;  // also a page there, when given
    std::optional<ChainAsked> chain;      // the chain's report rather than the shop's
};

// A row of the day table: its label, the shop with `withShops`, and the day's figures.
std::vector<std::string> figureCells(const std::string& label, const std::string* shop,
                                     const DayFigures& day) {
    // The order has to match the headings in printDays(): the label, the shop if there is one,
    // then eight figures. That makes 9 cells, or 10 with a shop, and a null `shop` must go with a
    // table that has no such column.
    std::vector<std::string> cells{label};
    if (shop != nullptr) cells.push_back(*shop);
    for (const std::int64_t figure :
         {day.movieRentals, day.gameRentals, day.movieReturns, day.gameReturns, day.takings,
          day.newMembers, day.newMovies, day.newGames}) {
        cells.push_back(localNumber(figure));
    }
    return cells;
}

// The report's heading: its period in words, the empty and the one-day period included; a
// chain's names its shops.
std::string headingText(const ShopReport& report, const ReportPeriod& period,
                        const std::vector<NamedReport>& shops, bool chain) {
    // A day asked for wins over the first or last day with figures. An end is therefore empty only
    // when it was not asked for and the report has no days at all. Taking the front and back
    // relies on the days being in order.
    const std::string from =
        period.from.value_or(report.days.empty() ? "" : report.days.front().day);
    const std::string to = period.to.value_or(report.days.empty() ? "" : report.days.back().day);
    if (chain) {
        std::string names;
        for (const NamedReport& shop : shops) {
            if (!names.empty()) names += ", ";
            names += shop.shop;
        }
        // Nothing asked and nothing found. The cases below with one empty end come from a single
        // option over a period without days.
        if (from.empty() && to.empty()) {
            return filled(tr("Chain report ({1}): the histories have no entries yet"), {names});
        }
        if (from.empty()) return filled(tr("Chain report ({1}) up to {2}"), {names, localDate(to)});
        if (to.empty()) {
            return filled(tr("Chain report ({1}) from {2} on"), {names, localDate(from)});
        }
        // Reached by asking for the same day twice, and also when the histories have entries on
        // one day only.
        if (from == to) return filled(tr("Chain report ({1}) of {2}"), {names, localDate(from)});
        return filled(tr("Chain report ({1}), {2} to {3}"),
                      {names, localDate(from), localDate(to)});
    }
    // The same five cases in the same order, without the names of shops.
    if (from.empty() && to.empty()) return tr("Shop report: the history has no entries yet");
    if (from.empty()) return filled(tr("Shop report up to {1}"), {localDate(to)});
    if (to.empty()) return filled(tr("Shop report from {1} on"), {localDate(from)});
    if (from == to) return filled(tr("Shop report of {1}"), {localDate(from)});
    return filled(tr("Shop report, {1} to {2}"), {localDate(from), localDate(to)});
}

// The days, and the total; a chain's with a row for each shop on each of its days, each shop's
// total and the chain's.
void printDays(CommandOutput& out, const ShopReport& report, const std::vector<NamedReport>& shops,
               bool chain) {
    if (report.days.empty()) {
        out.line(tr("No rental, return or new record in this period."));
        return;
    }
    // The index of the first figure, after DAY and, for a chain, SHOP. Everything below counts
    // from it: for a chain the rentals are columns 2 and 3, the returns 4 and 5, the takings 6 and
    // the new records 7 to 9.
    const std::size_t first = chain ? 2 : 1;
    std::vector<bool> rightAligned(first + 8, true);
    rightAligned[0] = false;
    if (chain) rightAligned[1] = false;
    TextTable table(rightAligned);
    // The takings, at first + 4, stand under no group.
    table.group(first, first + 1, tr("RENTALS"));
    table.group(first + 2, first + 3, tr("RETURNS"));
    table.group(first + 5, first + 7, tr("NEW"));
    std::vector<std::string> heading{tr("DAY"),     tr("MOVIES"), tr("GAMES"),
                                     tr("MOVIES"),  tr("GAMES"),  tr("TAKINGS"),
                                     tr("MEMBERS"), tr("MOVIES"), tr("GAMES")};
    if (chain) {
        // The alignments already count this column, so the heading needs it as well to keep the
        // two the same length.
        heading.insert(heading.begin() + 1, tr("SHOP"));
        // A shop's long name gives way to the width, never a figure.
        table.mayCut(1, 8);
    }
    table.row(heading);
    if (!chain) {
        for (const DayFigures& day : report.days)
            table.row(figureCells(localDate(day.day), nullptr, day));
        table.row(figureCells(tr("TOTAL"), nullptr, report.total));
        table.print(out, outputWidth());
        return;
    }
    // The chain's days are those of the added-up report, so each is looked up in every shop. The
    // rows come out by day and, within a day, in the order of `shops`.
    for (const DayFigures& chainDay : report.days) {
        for (const NamedReport& shop : shops) {
            const auto found =
                std::find_if(shop.report.days.begin(), shop.report.days.end(),
                             [&](const DayFigures& day) { return day.day == chainDay.day; });
            // A shop without figures on that day gets no row, rather than a row of zeros.
            if (found != shop.report.days.end()) {
                table.row(figureCells(localDate(found->day), &shop.shop, *found));
            }
        }
    }
    for (const NamedReport& shop : shops)
        table.row(figureCells(tr("TOTAL"), &shop.shop, shop.report.total));
    // A named string because figureCells() takes the shop by address.
    const std::string all = tr("chain");
    // With a single shop this row would only repeat the shop's own total.
    if (shops.size() > 1) table.row(figureCells(tr("TOTAL"), &all, report.total));
    table.print(out, outputWidth());
}

// Used for movies, games and members alike; `nameHeading` is what differs in the columns. The
// heading is printed even for an empty ranking, with "none" below it.
void printRanking(CommandOutput& out, const std::string& heading, const std::string& nameHeading,
                  const std::vector<RentalCount>& ranking, bool chain) {
    out.line("");
    out.line(heading);
    if (ranking.empty()) {
        out.line(tr("  none"));
        return;
    }
    // One entry for each column: rentals, the shop for a chain, code and name. The numbers are
    // aligned right, the texts left.
    TextTable table(chain ? std::vector<bool>{true, false, true, false}
                          : std::vector<bool>{true, true, false});
    // The two spaces of indent are part of the first column, in the heading and in each cell
    // below, so they line up when aligned right.
    std::vector<std::string> columns{"  " + std::string(tr("RENTALS")), tr("CODE"), nameHeading};
    if (chain) columns.insert(columns.begin() + 1, tr("SHOP"));
    table.row(columns);
    // The name is the last column, at 2, or at 3 once the shop is put in. It is the only one
    // allowed to be cut.
    table.mayCut(chain ? 3 : 2, 12);
    for (const RentalCount& counted : ranking) {
        std::vector<std::string> cells{"  " + localNumber(counted.rentals),
                                       std::to_string(counted.code), counted.name};
        if (chain) cells.insert(cells.begin() + 1, counted.shop);
        table.row(cells);
    }
    table.print(out, outputWidth());
}

// The shop's report, or with `chain` each of the chain's shops'. Lines of a history that are no
// entry are told and counted.
std::vector<NamedReport> reportsOf(const ReportRequest& request, const ReportPeriod& period,
                                   CommandOutput& out, int& problems) {
    // A single report under an empty shop name, so that the caller handles one shop and a chain as
    // the same list.
    if (!request.chain) {
        return {
            {"", shopReport(period, [&](std::int64_t line, const std::string& why) {
                 out.problem(filled(tr("{1}:{2}: {3}"), {HISTORY_FILE, std::to_string(line), why}));
                 ++problems;
             })}};
    }
    Database database(request.chain->address, "merlanto report");
    // Comes before the shops are looked up, so a database that does not pass ends the command
    // before any history is read.
    checkChainSchema(database);
    return chainReports(database, chainShops(database, request.chain->shops), period,
                        [&](const std::string& shop, std::int64_t line, const std::string& why) {
                            out.problem(filled(tr("{1}: {2}:{3}: {4}"),
                                               {shop, HISTORY_FILE, std::to_string(line), why}));
                            ++problems;
                        });
}

int runReport(const ReportRequest& request, CommandOutput& out) {
    // Counted through the reference reportsOf() takes. Each such line is told as it is met, and
    // the report is still made from the rest; the count only turns the status into 1.
    int problems = 0;
    const ReportPeriod period{request.from, request.to};
    std::vector<NamedReport> shops;
    // The reports leave through the captured `shops`, since the function's own result is a status.
    // Anything but 0 ends the command before a line of the report is printed.
    const int status = tellingChainFailures(out, [&] {
        shops = reportsOf(request, period, out, problems);
        return 0;
    });
    if (status != 0) return status;
    const bool chain = request.chain.has_value();
    // Without a chain reportsOf() returns exactly one report, so front() has something to give.
    const ShopReport report = chain ? addedUp(shops) : shops.front().report;
    // The page asked for on standard output ("-", /dev/stdout, or the file it is redirected to)
    // is all that goes there.
    if (request.htmlFile && (*request.htmlFile == "-" || namesStandardOutput(*request.htmlFile))) {
        // The page is made from the separate reports, not from the added-up one. Returning here
        // keeps the text tables out of the same stream.
        out.safeText(reportPage(shops, period));
        return problems == 0 ? 0 : 1;
    }

    out.line(headingText(report, period, shops, chain));
    out.line("");
    printDays(out, report, shops, chain);
    printRanking(out, tr("Movies rented most"), tr("TITLE"), report.topMovies, chain);
    printRanking(out, tr("Games rented most"), tr("NAME"), report.topGames, chain);
    printRanking(out, tr("Members who rented most movies"), tr("NAME"), report.topMembers, chain);

    if (request.htmlFile) {
        // The page is announced only after commit() has returned, so a failure that throws on the
        // way leaves no line naming it. The text report is already out by then.
        OutputFile page(*request.htmlFile);
        page.write(reportPage(shops, period));
        page.commit();
        out.line("");
        out.line(filled(tr("The report as a page: {1}"), {*request.htmlFile}));
    }
    return problems == 0 ? 0 : 1;
}

SubcommandRun defineReport(CommandOptions& options) {
    const OptionValue from = options.value("--from", "YYYY-MM-DD", toTranslate("from this day on"));
    const OptionValue to =
        options.value("--to", "YYYY-MM-DD", toTranslate("up to this day, included"));
    const OptionValue html = options.value(
        "--html", "FILE",
        toTranslate("also write the report as one page (charts and tables) to FILE; - is the "
                    "standard output"),
        Offer{PathOffer::files, {"-"}});
    const OptionValue database = options.value(
        "--database", "URL",
        toTranslate("the chain's report: every shop published to this database (as libpq takes "
                    "it), or those --shop names, shop by shop and in total"));
    const OptionValue shops = options.value(
        "--shop", "NAME", toTranslate("with --database, only this shop; may be given again"));
    // Runs after the options are parsed and turns them into one checked request. A UsageError
    // thrown here comes before any history or database is opened.
    return [=](CommandOutput& out) {
        ReportRequest request;
        if (const std::optional<std::string> day = from.get()) {
            request.from = dateValue(*day, "--from");
        }
        if (const std::optional<std::string> day = to.get()) request.to = dateValue(*day, "--to");
        // Comparing the texts compares the days, as dateValue() lets through only four, two and
        // two digits: "2026-03-31" is greater than "2026-03-01". Equal days pass and make a report
        // of one day.
        if (request.from && request.to && *request.from > *request.to) {
            throw UsageError{
                filled(tr("--from {1} is after --to {2}"), {*request.from, *request.to})};
        }
        request.htmlFile = html.get();
        if (const std::optional<std::string> address = database.get()) {
            // An empty list of shops goes along as it is and stands for every shop published to
            // the database.
            request.chain = ChainAsked{*address, shops.all()};
        } else if (!shops.all().empty()) {
            // Refused rather than ignored, or the report of this folder's shop could be taken for
            // that of the shop named.
            throw UsageError{tr("--shop names a shop of the chain: give --database too")};
        }
        return runReport(request, out);
    };
}

}  // namespace

// Gives the constant external linkage, which constexpr alone would not.
extern const Subcommand reportSubcommand;
constexpr Subcommand reportSubcommand{
    "report",
    toTranslate("the rentals, returns, takings and new records of each day, from the history"),
    "  merlanto report --from 2026-03-01 --html informe.html",
    toTranslate("  merlanto report                      the whole history, day by day\n"
                "  merlanto report --from 2026-03-01 --to 2026-03-31\n"
                "  merlanto report --html informe.html  also as a page with charts"),
    defineReport};

}  // namespace merlanto
