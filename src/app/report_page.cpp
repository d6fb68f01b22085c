/*
 * Builds the shop's report as a single HTML string. reportPage settles the heading, then passes
 * one Page buffer through the document in reading order: head and style, chart, table of days with
 * its total row, and three rankings. The helpers only append to that buffer, so the order of the
 * calls is the order of the markup, and each helper closes the elements it opens. Texts taken from
 * the report go in through Page::text, which escapes them, while fixed markup goes in through
 * Page::add.
 */
#include "app/report_page.h"

#include <algorithm>
#include <string_view>
#include <tuple>

#include "web/html_text.h"

namespace merlanto {

namespace {

// Stands inside the page because the page's policy loads nothing from elsewhere; its
// 'unsafe-inline' lets both this block and the style attributes of the chart's key take effect. A
// wide table scrolls within .wide on a screen, but on paper the overflow has to be visible.
constexpr std::string_view style =
    "body{font-family:system-ui,sans-serif;margin:0 auto;max-width:70em;padding:.5em 1em;"
    "color:#111}"
    "h1{font-size:1.4em}h2{font-size:1.15em;margin-top:1.5em}"
    ".wide{overflow-x:auto}"
    "table{border-collapse:collapse;font-variant-numeric:tabular-nums}"
    "th,td{padding:.25em .6em;border-bottom:1px solid #ccc;text-align:right;white-space:nowrap}"
    "th:first-child,td:first-child{text-align:left}"
    "td.name{text-align:left;white-space:normal}"
    "tfoot td{font-weight:bold;border-top:2px solid #111}"
    "svg{width:100%;height:auto;max-height:16em}"
    ".key span{display:inline-block;width:.8em;height:.8em;margin:0 .3em 0 1em}"
    "@media print{.wide{overflow:visible}body{max-width:none}}";

// The bars use these as SVG fills and the key uses them as CSS backgrounds, so a value must be a
// colour in both.
constexpr std::string_view movieColour = "#1f5fa8";
constexpr std::string_view gameColour = "#e08a1e";

class Page {
  public:
    // Appends markup as it stands; a value that may hold <, & or quotes belongs in text().
    void add(std::string_view html) { html_ += html; }
    void text(std::string_view value) { appendEscapedHtml(html_, value); }
    void number(std::int64_t value) { html_ += std::to_string(value); }
    // Moves the string out instead of copying it, so this has to be the last call on a page.
    std::string take() { return std::move(html_); }

  private:
    std::string html_;
};

// The label comes separately from the figures so that the total row can share this code with the
// days.
void figureRow(Page& page, std::string_view label, const DayFigures& day) {
    page.add("<tr><td>");
    page.text(label);
    // The order must match the column headings that reportPage writes, since nothing else ties a
    // figure to its heading.
    for (const std::int64_t figure :
         {day.movieRentals, day.gameRentals, day.movieReturns, day.gameReturns, day.takings,
          day.newMembers, day.newMovies, day.newGames}) {
        page.add("</td><td>");
        page.number(figure);
    }
    page.add("</td></tr>\n");
}

// One bar a day, the movies at its foot and the games above them; the tallest day fills the
// chart. Each bar names its day and counts for a pointer that rests on it.
void rentalsChart(Page& page, const std::vector<DayFigures>& days) {
    // Starting at 1 keeps heightOf from dividing by zero when no day has a rental.
    std::int64_t tallest = 1;
    for (const DayFigures& day : days)
        tallest = std::max(tallest, day.movieRentals + day.gameRentals);
    constexpr int barWidth = 10;
    constexpr int chartHeight = 150;
    constexpr int foot = 20;
    // Ten units a day, but at least 200: 7 days give 200 and 31 days give 310.
    const int width = std::max<int>(200, static_cast<int>(days.size()) * barWidth);
    page.add("<svg xmlns=\"http://www.w3.org/2000/svg\" role=\"img\" viewBox=\"0 0 ");
    page.number(width);
    page.add(" ");
    page.number(chartHeight + foot);
    page.add("\" aria-label=\"Rentals per day\">\n");
    for (std::size_t i = 0; i < days.size(); ++i) {
        const DayFigures& day = days[i];
        const auto heightOf = [&](std::int64_t count) {
            // Multiplies before dividing, because the integer quotient count / tallest would be 0
            // for every day but the tallest.
            return static_cast<int>(count * chartHeight / tallest);
        };
        const int movies = heightOf(day.movieRentals);
        // Taken as a difference so that rounding cannot leave a gap or overshoot the stack. With 3
        // movies, 4 games and a tallest day of 7, movies get 64 and games 150 - 64 = 86; scaled
        // alone, games would get 85 and miss the top.
        const int games = heightOf(day.movieRentals + day.gameRentals) - movies;
        const int x = static_cast<int>(i) * barWidth;
        page.add("<g><title>");
        page.text(day.day);
        page.add(": ");
        page.number(day.movieRentals);
        page.add(" movies, ");
        page.number(day.gameRentals);
        page.add(" games</title>");
        for (const auto& [height, bottom, colour] :
             {std::tuple{movies, 0, movieColour}, std::tuple{games, movies, gameColour}}) {
            if (height == 0) continue;
            page.add("<rect x=\"");
            page.number(x + 1);
            page.add("\" y=\"");
            // SVG counts y downwards from the top: in that example the movies start at 150 - 0 -
            // 64 = 86 and the games at 150 - 64 - 86 = 0.
            page.number(chartHeight - bottom - height);
            page.add("\" width=\"");
            page.number(barWidth - 2);
            page.add("\" height=\"");
            page.number(height);
            page.add("\" fill=\"");
            page.add(colour);
            page.add("\"/>");
        }
        page.add("</g>\n");
    }
    // front() and back() need at least one day.
    if (!days.empty()) {
        page.add("<text x=\"0\" y=\"");
        page.number(chartHeight + foot - 4);
        page.add("\" font-size=\"12\">");
        page.text(days.front().day);
        page.add("</text><text x=\"");
        page.number(width);
        page.add("\" y=\"");
        page.number(chartHeight + foot - 4);
        page.add("\" font-size=\"12\" text-anchor=\"end\">");
        page.text(days.back().day);
        page.add("</text>\n");
    }
    page.add("</svg>\n<p class=\"key\">Most in one day: ");
    page.number(tallest);
    page.add("<span style=\"background:");
    page.add(movieColour);
    page.add("\"></span>movies<span style=\"background:");
    page.add(gameColour);
    page.add("\"></span>games</p>\n");
}

// Lists the records in the order they arrive, without sorting or cutting them; an empty list keeps
// its heading and says so instead of showing a bare table.
void ranking(Page& page, std::string_view heading, std::string_view nameHeading,
             const std::vector<RentalCount>& counted) {
    page.add("<h2>");
    page.text(heading);
    page.add("</h2>\n");
    if (counted.empty()) {
        page.add("<p>None.</p>\n");
        return;
    }
    page.add("<div class=\"wide\"><table><thead><tr><th>Rentals</th><th>Code</th><th>");
    page.text(nameHeading);
    page.add("</th></tr></thead><tbody>\n");
    for (const RentalCount& one : counted) {
        page.add("<tr><td>");
        page.number(one.rentals);
        page.add("</td><td>");
        page.number(one.code);
        page.add("</td><td class=\"name\">");
        page.text(one.name);
        page.add("</td></tr>\n");
    }
    page.add("</tbody></table></div>\n");
}

}  // namespace

std::string reportPage(const ShopReport& report, const ReportPeriod& period) {
    std::string heading = "Shop report";
    // A bound that was not asked for is taken from the first or last day listed, which relies on
    // the days being in date order.
    const std::string from =
        period.from.value_or(report.days.empty() ? "" : report.days.front().day);
    const std::string to = period.to.value_or(report.days.empty() ? "" : report.days.back().day);
    if (!from.empty() || !to.empty()) heading += ", " + from + " to " + to;

    Page page;
    page.add(
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
        "style-src 'unsafe-inline'\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>");
    page.text(heading);
    page.add("</title>\n<style>");
    page.add(style);
    page.add("</style>\n</head>\n<body>\n<h1>");
    page.text(heading);
    page.add("</h1>\n<h2>Rentals per day</h2>\n");
    rentalsChart(page, report.days);
    page.add(
        "<h2>Day by day</h2>\n<div class=\"wide\"><table>\n<thead><tr><th>Day</th>"
        "<th>Movie rentals</th><th>Game rentals</th><th>Movie returns</th><th>Game returns</th>"
        "<th>Takings</th><th>New members</th><th>New movies</th><th>New games</th></tr></thead>\n"
        "<tbody>\n");
    for (const DayFigures& day : report.days)
        figureRow(page, day.day, day);
    page.add("</tbody>\n<tfoot>\n");
    // The totals are printed as the report holds them, not added up here.
    figureRow(page, "Total", report.total);
    page.add("</tfoot>\n</table></div>\n");
    ranking(page, "Movies rented most", "Title", report.topMovies);
    ranking(page, "Games rented most", "Name", report.topGames);
    ranking(page, "Members who rented most movies", "Name", report.topMembers);
    page.add("</body>\n</html>\n");
    return page.take();
}

}  // namespace merlanto
