// merlanto report: what the history says the shop did, day by day and in total, and what was
// rented most; as text, and as a page when asked.
#include <optional>
#include <string>
#include <vector>

#include "app/chain_figures.h"
#include "app/report_page.h"
#include "app/subcommand.h"
#include "app/text_columns.h"
#include "app/user_language.h"
#include "base/translation.h"
#include "reading/shop_report.h"
#include "store/history_log.h"
#include "store/shop_files.h"
#include "store/text_files.h"

namespace merlanto {

namespace {

struct ReportRequest {
    std::optional<std::string> from;  // YYYY-MM-DD, both ends included
    std::optional<std::string> to;
    std::optional<std::string> htmlFile;  // also a page there, when given
};

std::vector<std::string> figureCells(const std::string& label, const DayFigures& day) {
    return {label,
            localNumber(day.movieRentals),
            localNumber(day.gameRentals),
            localNumber(day.movieReturns),
            localNumber(day.gameReturns),
            localNumber(day.takings),
            localNumber(day.newMembers),
            localNumber(day.newMovies),
            localNumber(day.newGames)};
}

// The report's heading: its period in words, the empty and the one-day period included.
std::string headingText(const ShopReport& report, const ReportPeriod& period) {
    const std::string from =
        period.from.value_or(report.days.empty() ? "" : report.days.front().day);
    const std::string to = period.to.value_or(report.days.empty() ? "" : report.days.back().day);
    if (from.empty() && to.empty()) return tr("Shop report: the history has no entries yet");
    if (from.empty()) return filled(tr("Shop report up to {1}"), {localDate(to)});
    if (to.empty()) return filled(tr("Shop report from {1} on"), {localDate(from)});
    if (from == to) return filled(tr("Shop report of {1}"), {localDate(from)});
    return filled(tr("Shop report, {1} to {2}"), {localDate(from), localDate(to)});
}

void printDays(CommandOutput& out, const ShopReport& report) {
    if (report.days.empty()) {
        out.line(tr("No rental, return or new record in this period."));
        return;
    }
    TextTable table({false, true, true, true, true, true, true, true, true});
    table.group(1, 2, tr("RENTALS"));
    table.group(3, 4, tr("RETURNS"));
    table.group(6, 8, tr("NEW"));
    table.row({tr("DAY"), tr("MOVIES"), tr("GAMES"), tr("MOVIES"), tr("GAMES"), tr("TAKINGS"),
               tr("MEMBERS"), tr("MOVIES"), tr("GAMES")});
    for (const DayFigures& day : report.days)
        table.row(figureCells(localDate(day.day), day));
    table.row(figureCells(tr("TOTAL"), report.total));
    table.print(out, outputWidth());
}

void printRanking(CommandOutput& out, const std::string& heading, const std::string& nameHeading,
                  const std::vector<RentalCount>& ranking) {
    out.line("");
    out.line(heading);
    if (ranking.empty()) {
        out.line(tr("  none"));
        return;
    }
    TextTable table({true, true, false});
    table.row({"  " + std::string(tr("RENTALS")), tr("CODE"), nameHeading});
    table.mayCut(2, 12);
    for (const RentalCount& counted : ranking) {
        table.row(
            {"  " + localNumber(counted.rentals), std::to_string(counted.code), counted.name});
    }
    table.print(out, outputWidth());
}

int runReport(const ReportRequest& request, CommandOutput& out) {
    int problems = 0;
    const ReportPeriod period{request.from, request.to};
    const ShopReport report = shopReport(period, [&](std::int64_t line, const std::string& why) {
        out.problem(filled(tr("{1}:{2}: {3}"), {HISTORY_FILE, std::to_string(line), why}));
        ++problems;
    });
    // The page asked for on standard output ("-", /dev/stdout, or the file it is redirected to)
    // is all that goes there.
    if (request.htmlFile && (*request.htmlFile == "-" || namesStandardOutput(*request.htmlFile))) {
        out.safeText(reportPage(report, period));
        return problems == 0 ? 0 : 1;
    }

    out.line(headingText(report, period));
    out.line("");
    printDays(out, report);
    printRanking(out, tr("Movies rented most"), tr("TITLE"), report.topMovies);
    printRanking(out, tr("Games rented most"), tr("NAME"), report.topGames);
    printRanking(out, tr("Members who rented most movies"), tr("NAME"), report.topMembers);

    if (request.htmlFile) {
        OutputFile page(*request.htmlFile);
        page.write(reportPage(report, period));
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
    return [=](CommandOutput& out) {
        ReportRequest request;
        if (const std::optional<std::string> day = from.get()) {
            request.from = dateValue(*day, "--from");
        }
        if (const std::optional<std::string> day = to.get()) request.to = dateValue(*day, "--to");
        if (request.from && request.to && *request.from > *request.to) {
            throw UsageError{
                filled(tr("--from {1} is after --to {2}"), {*request.from, *request.to})};
        }
        request.htmlFile = html.get();
        if (const std::optional<std::string> address = database.get()) {
            return runChainReport({*address, shops.all()}, {request.from, request.to},
                                  request.htmlFile, out);
        }
        if (!shops.all().empty()) {
            throw UsageError{tr("--shop names a shop of the chain: give --database too")};
        }
        return runReport(request, out);
    };
}

}  // namespace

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
