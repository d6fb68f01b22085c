// merlanto report: what the history says the shop did, day by day and in total, and what was
// rented most; as text, and as a page when asked.
#include <optional>
#include <string>
#include <vector>

#include "app/report_page.h"
#include "app/subcommand.h"
#include "app/text_columns.h"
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
            std::to_string(day.movieRentals),
            std::to_string(day.gameRentals),
            std::to_string(day.movieReturns),
            std::to_string(day.gameReturns),
            std::to_string(day.takings),
            std::to_string(day.newMembers),
            std::to_string(day.newMovies),
            std::to_string(day.newGames)};
}

std::string periodText(const ShopReport& report, const ReportPeriod& period) {
    const std::string from =
        period.from.value_or(report.days.empty() ? "" : report.days.front().day);
    const std::string to = period.to.value_or(report.days.empty() ? "" : report.days.back().day);
    if (from.empty() && to.empty()) return "the whole history";
    if (from.empty()) return "up to " + to;
    if (to.empty()) return "from " + from;
    return from + " to " + to;
}

void printRanking(CommandOutput& out, const std::string& heading, const std::string& nameHeading,
                  const std::vector<RentalCount>& ranking) {
    out.line("");
    out.line(heading);
    if (ranking.empty()) {
        out.line("  none");
        return;
    }
    std::vector<std::vector<std::string>> rows{{"  RENTALS", "CODE", nameHeading}};
    for (const RentalCount& counted : ranking) {
        rows.push_back({"  " + std::to_string(counted.rentals), std::to_string(counted.code),
                        cutTo(counted.name, 50)});
    }
    printColumns(out, rows, {true, true, false});
}

int runReport(const ReportRequest& request, CommandOutput& out) {
    int problems = 0;
    const ReportPeriod period{request.from, request.to};
    const ShopReport report = shopReport(period, [&](std::int64_t line, const std::string& why) {
        out.problem(std::string(HISTORY_FILE) + ":" + std::to_string(line) + ": " + why);
        ++problems;
    });
    // The page asked for on standard output ("-", /dev/stdout, or the file it is redirected to)
    // is all that goes there.
    if (request.htmlFile && (*request.htmlFile == "-" || namesStandardOutput(*request.htmlFile))) {
        out.safeText(reportPage(report, period));
        return problems == 0 ? 0 : 1;
    }

    out.line("Shop report, " + periodText(report, period));
    out.line("");
    std::vector<std::vector<std::string>> rows{{"DAY", "MOVIE RENTALS", "GAME RENTALS",
                                                "MOVIE RETURNS", "GAME RETURNS", "TAKINGS",
                                                "NEW MEMBERS", "NEW MOVIES", "NEW GAMES"}};
    for (const DayFigures& day : report.days)
        rows.push_back(figureCells(day.day, day));
    rows.push_back(figureCells("TOTAL", report.total));
    printColumns(out, rows, {false, true, true, true, true, true, true, true, true});
    printRanking(out, "Movies rented most", "TITLE", report.topMovies);
    printRanking(out, "Games rented most", "NAME", report.topGames);
    printRanking(out, "Members who rented most movies", "NAME", report.topMembers);

    if (request.htmlFile) {
        OutputFile page(*request.htmlFile);
        page.write(reportPage(report, period));
        page.commit();
        out.line("");
        out.line("The report as a page: " + *request.htmlFile);
    }
    return problems == 0 ? 0 : 1;
}

SubcommandRun defineReport(CommandOptions& options) {
    const OptionValue from = options.value("--from", "YYYY-MM-DD", "from this day on");
    const OptionValue to = options.value("--to", "YYYY-MM-DD", "up to this day, included");
    const OptionValue html = options.value(
        "--html", "FILE", "also write the report as one page (chart and tables) to FILE",
        Offer{PathOffer::files, {}});
    return [=](CommandOutput& out) {
        ReportRequest request;
        if (const std::optional<std::string> day = from.get()) {
            request.from = dateValue(*day, "--from");
        }
        if (const std::optional<std::string> day = to.get()) request.to = dateValue(*day, "--to");
        if (request.from && request.to && *request.from > *request.to) {
            throw UsageError{"--from " + *request.from + " is after --to " + *request.to};
        }
        request.htmlFile = html.get();
        return runReport(request, out);
    };
}

}  // namespace

extern const Subcommand reportSubcommand;
constexpr Subcommand reportSubcommand{
    "report", "the rentals, returns, takings and new records of each day, from the history",
    "  merlanto report --from 2026-03-01 --html informe.html",
    "  merlanto report                      the whole history, day by day\n"
    "  merlanto report --from 2026-03-01 --to 2026-03-31\n"
    "  merlanto report --html informe.html  also as a page with a chart",
    defineReport};

}  // namespace merlanto
