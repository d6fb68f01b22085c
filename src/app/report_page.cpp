/*
 * Builds the report page as one HTML string, from the figures of one shop or of several added up.
 * Both public functions meet in the one that takes a list; it settles heading and period, then
 * passes a single Page to the helpers in reading order: totals, charts, tables, rankings. The
 * helpers append to that Page, so the order of the calls is the order of the markup. The figures
 * arrive already counted; the work here is to scale them to percentages for the charts, choose
 * ticks and dates, and put words and numbers into the user's language.
 */
#include "app/report_page.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <ctime>
#include <string_view>
#include <vector>

#include "app/user_language.h"
#include "base/translation.h"
#include "web/html_text.h"

namespace merlanto {

namespace {

// Font sizes in CSS pixels, never scaled with a drawing: the charts are HTML boxes, not a
// picture, so their text reads the same over a week or a year, on a phone or on paper.
constexpr std::string_view style =
    "*{box-sizing:border-box}"
    "body{font-family:system-ui,sans-serif;font-size:16px;line-height:1.4;margin:0 auto;"
    "max-width:60rem;padding:12px;color:#111;background:#fff}"
    "h1{font-size:24px;margin:0}h2{font-size:19px;margin:28px 0 8px}"
    ".period{margin:2px 0 0;color:#333}"
    ".total{margin:16px 0 4px;font-size:18px}.total strong{font-size:32px;display:block}"
    ".facts{margin:0;padding:0;list-style:none;display:flex;flex-wrap:wrap;gap:4px 18px}"
    ".note{font-size:17px}"
    ".chart{margin:0;font-size:12px;color:#333}"
    ".plot{display:flex;height:190px}"
    ".axis{position:relative;width:56px;flex:none;margin-bottom:22px}"
    ".axis span{position:absolute;right:6px;transform:translateY(50%);white-space:nowrap}"
    ".area{position:relative;flex:1;min-width:0;border-left:1px solid #555;"
    "border-bottom:1px solid #555;margin-bottom:22px}"
    ".grid{position:absolute;left:0;right:0;border-top:1px solid #ddd}"
    ".bars{position:absolute;inset:0;display:flex;align-items:flex-end;gap:1px}"
    ".bars.dense{gap:0}"
    ".day{flex:1;display:flex;flex-direction:column-reverse;height:100%;min-width:0}"
    ".bar{width:100%}"
    ".dates{position:absolute;left:0;right:0;top:100%;height:22px}"
    ".dates span{position:absolute;top:4px;transform:translateX(-50%);white-space:nowrap}"
    ".key{margin:4px 0 0 56px;font-size:14px}"
    ".key span{display:inline-block;width:12px;height:12px;margin:0 4px 0 12px;"
    "vertical-align:-1px}"
    "table{border-collapse:collapse;width:100%;font-variant-numeric:tabular-nums}"
    "th,td{padding:4px 6px;border-bottom:1px solid #ccc;text-align:right}"
    "th{font-size:14px}"
    "th.text,td.text{text-align:left}"
    "td.name{text-align:left;overflow-wrap:anywhere}"
    "tfoot td{font-weight:bold;border-top:2px solid #111}"
    ".rank{max-width:40rem}"
    "@media (max-width:480px){body{padding:8px}th,td{padding:4px 2px;font-size:14px}"
    "th{font-size:12px}.axis{width:46px}.key{margin-left:46px}}"
    "@page{margin:14mm}"
    "@media print{body{max-width:none;padding:0;font-size:11pt}h2{break-after:avoid}"
    "tr,.chart{break-inside:avoid}th,td{font-size:10pt}tfoot{display:table-row-group}}";

// The rentals chart and the key under it both take these, so a bar and its square in the key
// agree. Colours go into style attributes through Page::add, unescaped, so they must stay plain
// CSS values.
constexpr std::string_view movieColour = "#1f5fa8";
constexpr std::string_view gameColour = "#b35c00";
constexpr std::string_view takingsColour = "#2e7d32";
// A chain's shops, one colour each, told apart also in greys.
constexpr std::array<std::string_view, 8> shopColours = {
    "#1f5fa8", "#b35c00", "#2e7d32", "#8e24aa", "#c62828", "#00838f", "#6d4c41", "#546e7a"};

// Collects the markup in one string. The two ways in must not be mixed up: add appends markup as
// it stands, while text escapes what it is given and is meant for data and translations, so that a
// shop name with & or < in it still reads as a name.
class Page {
  public:
    void add(std::string_view html) { html_ += html; }
    void text(std::string_view value) { appendEscapedHtml(html_, value); }
    void number(std::int64_t value) { text(localNumber(value)); }
    // Moves the string out, so this is the last call on a Page: nothing may be added afterwards.
    std::string take() { return std::move(html_); }

  private:
    std::string html_;
};

// Reads a day written as "2026-03-02": the year from position 0, the month from 5, the day from 8;
// the hyphens are not checked. Text that is too short, or has no digits where they are expected,
// makes substr or stoi throw. The result is a count of days, so callers can add i days and cross
// months and leap years without further care.
std::chrono::sys_days dayOf(const std::string& iso) {
    const auto number = [&](std::size_t from, std::size_t count) {
        return std::stoi(iso.substr(from, count));
    };
    return std::chrono::year_month_day{std::chrono::year{number(0, 4)},
                                       std::chrono::month{static_cast<unsigned>(number(5, 2))},
                                       std::chrono::day{static_cast<unsigned>(number(8, 2))}};
}

// A day written short in the user's language, with strftime's words: " 2 Mar" or "2 mar";
// a month as "Mar 2026".
std::string shortDay(std::chrono::sys_days day, const char* form) {
    const std::chrono::year_month_day date{day};
    // Only year, month and day are filled in and the rest stays zero, so the form must not ask for
    // a weekday or a time.
    std::tm moment{};
    // A tm counts years from 1900 and months from 0: March 2026 becomes 126 and 2.
    moment.tm_year = static_cast<int>(date.year()) - 1900;
    moment.tm_mon = static_cast<int>(static_cast<unsigned>(date.month())) - 1;
    moment.tm_mday = static_cast<int>(static_cast<unsigned>(date.day()));
    std::array<char, 32> text{};
    // strftime returns 0 when the text does not fit the array, and the label is then empty.
    const std::size_t length = std::strftime(text.data(), text.size(), form, &moment);
    std::string shown(text.data(), length);
    // %e pads a day of one digit with a space, which would push the centred label off its day. A
    // text with no space in front loses nothing, since the search then gives 0.
    shown.erase(0, shown.find_first_not_of(' '));
    return shown;
}

// Round values for a value axis from 0 to at least `most`: a step of 1, 2 or 5 times a power of
// ten, about four of them.
std::vector<std::int64_t> axisTicks(std::int64_t most) {
    std::int64_t step = 1;
    // Tries 1, 2, 5, 10, 20, 50, 100 and so on until four steps reach the highest value. For 230 a
    // step of 50 reaches only 200, so the step becomes 100.
    for (std::int64_t power = 1;; power *= 10) {
        for (const std::int64_t factor : {1, 2, 5}) {
            step = factor * power;
            if (step * 4 >= most) break;
        }
        // The break above leaves only the inner loop, so the same test is needed again to end the
        // outer one with the step just found.
        if (step * 4 >= most) break;
    }
    std::vector<std::int64_t> ticks;
    // Running on below most + step makes the last tick the first multiple at or above the highest
    // value: 230 gives 0, 100, 200, 300, and 200 gives 0, 50, 100, 150, 200. The chart takes the
    // last tick as its full height, so no stack rises above it.
    for (std::int64_t value = 0; value < most + step; value += step)
        ticks.push_back(value);
    // With a highest value of 0 the loop yields just the tick 0; the second tick keeps the last
    // one, by which the chart divides, above zero.
    if (ticks.size() < 2) ticks.push_back(step);
    return ticks;
}

// The index, not the date, places a label: the chart turns it into a share of its width.
struct Dated {
    std::size_t index;  // which day of the chart
    std::string label;
};

// The days the bottom of a chart names: every few days over up to about two months, weeks
// (Mondays) up to about seven, months beyond; at most some seven labels, so that each reads.
std::vector<Dated> dateLabels(const std::vector<DayFigures>& days) {
    std::vector<Dated> labels;
    const std::size_t count = days.size();
    if (count == 0) return labels;
    // Only the first entry's date is read; entry i is taken to be i days later in all three
    // branches. The list must therefore hold one entry for each calendar day, in order and without
    // gaps, or the labels drift away from their bars.
    const std::chrono::sys_days first = dayOf(days.front().day);
    if (count <= 62) {
        // A sixth of the days, rounded up: 31 days give a step of 6 and labels at 0, 6, 12, 18, 24
        // and 30; 62 days give a step of 11, again six labels.
        const std::size_t step = std::max<std::size_t>(1, (count + 5) / 6);
        for (std::size_t i = 0; i < count; i += step)
            labels.push_back({i, shortDay(first + std::chrono::days{i}, "%e %b")});
        return labels;
    }
    if (count <= 210) {
        // Both divisions round up. For 90 days that is 13 weeks and every third Monday, which
        // makes four or five labels, depending on the weekday the range starts on.
        const std::size_t weeks = (count + 6) / 7;
        const std::size_t every = std::max<std::size_t>(1, (weeks + 5) / 6);
        std::size_t seen = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const std::chrono::weekday weekday{first + std::chrono::days{i}};
            if (weekday != std::chrono::Monday) continue;
            // Counts the Mondays met, not the days, so the first Monday is labelled whatever its
            // index.
            if (seen++ % every == 0) {
                labels.push_back({i, shortDay(first + std::chrono::days{i}, "%e %b")});
            }
        }
        return labels;
    }
    // A rough count is enough to choose the spacing: 365 days give 13, so every third month is
    // named, and the twelve firsts of a calendar year leave four labels.
    const std::size_t months = count / 30 + 1;
    const std::size_t every = std::max<std::size_t>(1, (months + 5) / 6);
    std::size_t seen = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::chrono::year_month_day date{first + std::chrono::days{i}};
        // A label sits on the first of its month, so a range that starts in mid-month has no label
        // for that partial month.
        if (date.day() != std::chrono::day{1}) continue;
        if (seen++ % every == 0)
            labels.push_back({i, shortDay(first + std::chrono::days{i}, "%b %Y")});
    }
    return labels;
}

// Values belong to days by position: barChart reads values[i] for each day i, so the list must be
// at least as long as the days. The order of the series is the order of stacking, the first at the
// bottom.
struct Series {
    std::vector<std::int64_t> values;  // one a day
    std::string_view colour;
};

// A CSS length in percent: with a point whatever the locale writes numbers with.
std::string percent(double value) {
    std::array<char, 32> text{};
    // Two decimals: a third of the height comes out as "33.33%". to_chars adds no closing zero,
    // which is why the string is built up to end.
    const auto [end, failure] =
        std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, 2);
    if (failure != std::errc()) return "0%";
    return std::string(text.data(), end) + "%";
}

// A bar chart of the days, the series stacked from the bottom, with a value axis of round ticks
// and dates along the bottom. The figures are all in the day table below; the chart is a
// picture of them for the eye, and says so to a screen reader.
void barChart(Page& page, std::string_view heading, std::string_view summary,
              const std::vector<DayFigures>& days, const std::vector<Series>& series) {
    // Starting at 1 keeps the scale above zero when each day is 0; the axis then shows 0 and 1.
    std::int64_t most = 1;
    for (std::size_t i = 0; i < days.size(); ++i) {
        std::int64_t sum = 0;
        // The height to fit is that of the whole stack, so the series of a day are summed before
        // the highest day is sought.
        for (const Series& each : series)
            sum += each.values[i];
        most = std::max(most, sum);
    }
    const std::vector<std::int64_t> ticks = axisTicks(most);
    const double top = static_cast<double>(ticks.back());
    page.add("<h2>");
    page.text(heading);
    page.add("</h2>\n<figure class=\"chart\" role=\"img\" aria-label=\"");
    page.text(summary);
    page.add("\">\n<div class=\"plot\"><div class=\"axis\">");
    // The tick labels stand in the axis box and the lines in the area box. Both use the same
    // percentages, and the style gives both boxes the same bottom margin, so a change to one must
    // be made to the other or labels and lines part.
    for (const std::int64_t tick : ticks) {
        page.add("<span style=\"bottom:");
        page.add(percent(static_cast<double>(tick) * 100 / top));
        page.add("\">");
        page.number(tick);
        page.add("</span>");
    }
    page.add("</div><div class=\"area\">");
    for (const std::int64_t tick : ticks) {
        // The bottom border of the area already draws the line at zero.
        if (tick == 0) continue;
        page.add("<div class=\"grid\" style=\"bottom:");
        page.add(percent(static_cast<double>(tick) * 100 / top));
        page.add("\"></div>");
    }
    // Beyond two months a day is too narrow for a gap of its own.
    page.add(days.size() > 62 ? "<div class=\"bars dense\">" : "<div class=\"bars\">");
    for (std::size_t i = 0; i < days.size(); ++i) {
        page.add("<div class=\"day\">");
        for (const Series& each : series) {
            // Only the bar is left out. The day's own box stays, since the boxes share the width
            // equally and a missing one would shift the other days away from their dates.
            if (each.values[i] == 0) continue;
            page.add("<div class=\"bar\" style=\"height:");
            // The height is a share of the last tick, not of the highest day: 150 under a last
            // tick of 300 is 50.00%.
            page.add(percent(static_cast<double>(each.values[i]) * 100 / top));
            page.add(";background:");
            page.add(each.colour);
            page.add("\"></div>");
        }
        page.add("</div>");
    }
    page.add("</div><div class=\"dates\">");
    for (const Dated& label : dateLabels(days)) {
        // The middle of the day's slot. With 31 days, index 0 lands at 1.61% and index 30 at
        // 98.39%, so these two take the shifts for the left and right ends below.
        const double at =
            (static_cast<double>(label.index) + 0.5) / static_cast<double>(days.size());
        page.add("<span style=\"left:");
        page.add(percent(at * 100));
        // Centred under its day, but kept within the chart at either end.
        if (at < 0.08) page.add(";transform:translateX(-10%)");
        if (at > 0.9) page.add(";transform:translateX(-90%)");
        page.add("\">");
        page.text(label.label);
        page.add("</span>");
    }
    page.add("</div></div></div>\n</figure>\n");
}

// Writes one row for the shop table as well as the day table. The cell argument is the tag of the
// first cell: "th" where the label heads its row, "td" for the total. It goes in unescaped, so it
// must be a bare tag name.
void dayRow(Page& page, std::string_view label, const DayFigures& day, const char* cell) {
    page.add("<tr><");
    page.add(cell);
    page.add(" class=\"text\"");
    // Compared through string_view because == on two char pointers would compare addresses, not
    // letters.
    if (std::string_view(cell) == "th") page.add(" scope=\"row\"");
    page.add(">");
    page.text(label);
    page.add("</");
    page.add(cell);
    page.add(">");
    // The order must match the headings Takings, Rentals, Returns and New, which reportPage writes
    // for both tables. Movies and games are added together here: 12 and 3 rentals show as 15.
    for (const std::int64_t figure :
         {day.takings, day.movieRentals + day.gameRentals, day.movieReturns + day.gameReturns,
          day.newMembers + day.newMovies + day.newGames}) {
        page.add("<td>");
        page.number(figure);
        page.add("</td>");
    }
    page.add("</tr>\n");
}

// Shows the entries in the order given, without sorting or cutting, so the list must arrive
// already ranked.
void ranking(Page& page, std::string_view heading, std::string_view nameHeading,
             const std::vector<RentalCount>& counted) {
    page.add("<h2>");
    page.text(heading);
    page.add("</h2>\n");
    if (counted.empty()) {
        page.add("<p>");
        page.text(tr("None in this period."));
        page.add("</p>\n");
        return;
    }
    // One entry with a shop is enough to open the Shop column. The same flag governs the head and
    // the rows, so their cells agree in number; an entry without a shop gets an empty cell.
    const bool withShops = std::any_of(counted.begin(), counted.end(),
                                       [](const RentalCount& one) { return !one.shop.empty(); });
    page.add("<table class=\"rank\"><thead><tr><th scope=\"col\" class=\"text\">");
    page.text(nameHeading);
    if (withShops) {
        page.add("</th><th scope=\"col\" class=\"text\">");
        page.text(tr("Shop"));
    }
    page.add("</th><th scope=\"col\">");
    page.text(tr("Code"));
    page.add("</th><th scope=\"col\">");
    page.text(tr("Rentals"));
    page.add("</th></tr></thead><tbody>\n");
    for (const RentalCount& one : counted) {
        page.add("<tr><td class=\"name\">");
        page.text(one.name.empty() ? std::string("—") : one.name);
        if (withShops) {
            page.add("</td><td class=\"name\">");
            page.text(one.shop);
        }
        page.add("</td><td>");
        // A code identifies a record rather than counting something, so it is written in bare
        // digits and does not pass through localNumber as the rentals do.
        page.add(std::to_string(one.code));
        page.add("</td><td>");
        page.number(one.rentals);
        page.add("</td></tr>\n");
    }
    page.add("</tbody></table>\n");
}

// "del 02/03/2026 al 31/03/2026", or the one day, or what the period is when it has no entry.
std::string periodText(const ShopReport& report, const ReportPeriod& period) {
    // A bound set in the period wins, even if the report has no such day; a missing one falls back
    // on the report's first or last day. From 2026-03-02 with no end, and a last day of
    // 2026-03-31, reads as the 2nd to the 31st.
    const std::string from =
        period.from.value_or(report.days.empty() ? "" : report.days.front().day);
    const std::string to = period.to.value_or(report.days.empty() ? "" : report.days.back().day);
    // A side is left empty when the period lacks that bound and the report has no days to supply
    // it, so the two open-ended sentences below serve a report without days.
    if (from.empty() && to.empty()) return tr("The history has no entries yet.");
    if (from.empty()) return filled(tr("Up to {1}"), {localDate(to)});
    if (to.empty()) return filled(tr("From {1} on"), {localDate(from)});
    if (from == to) return filled(tr("One day: {1}"), {localDate(from)});
    return filled(tr("From {1} to {2}"), {localDate(from), localDate(to)});
}

void summary(Page& page, const ShopReport& report) {
    const DayFigures& total = report.total;
    page.add("<p class=\"total\">");
    page.text(tr("Takings"));
    page.add(" <strong>");
    page.number(total.takings);
    page.add("</strong></p>\n<ul class=\"facts\">");
    // Each count is passed twice: bare to trPlural, which needs it to choose the singular or
    // plural, and through localNumber for the text that replaces {1}. The two must stay the same
    // sum.
    for (const std::string& fact :
         {filled(trPlural("{1} movie rental", "{1} movie rentals", total.movieRentals),
                 {localNumber(total.movieRentals)}),
          filled(trPlural("{1} game rental", "{1} game rentals", total.gameRentals),
                 {localNumber(total.gameRentals)}),
          filled(trPlural("{1} return", "{1} returns", total.movieReturns + total.gameReturns),
                 {localNumber(total.movieReturns + total.gameReturns)}),
          filled(trPlural("{1} new record", "{1} new records",
                          total.newMembers + total.newMovies + total.newGames),
                 {localNumber(total.newMembers + total.newMovies + total.newGames)})}) {
        page.add("<li>");
        page.text(fact);
        page.add("</li>");
    }
    page.add("</ul>\n");
}

}  // namespace

std::string reportPage(const ShopReport& report, const ReportPeriod& period) {
    // The empty name is the mark of a shop's own page, tested at the start of the other function.
    return reportPage(std::vector<NamedReport>{{"", report}}, period);
}

std::string reportPage(const std::vector<NamedReport>& shops, const ReportPeriod& period) {
    // A single shop that has a name still gets the chain page, and so does an empty list. That
    // leaves exactly one entry whenever front() is used on the next line.
    const bool chain = !(shops.size() == 1 && shops.front().shop.empty());
    const ShopReport report = chain ? addedUp(shops) : shops.front().report;
    const std::string heading = chain ? tr("Chain report") : tr("Shop report");
    const std::string when = periodText(report, period);

    Page page;
    page.add("<!DOCTYPE html>\n<html lang=\"");
    // TRANSLATORS: the language of the report page, as HTML names it.
    page.text(tr("en"));
    // 'unsafe-inline' for styles is what lets the style block and the style attributes work;
    // without it the bars would lose their heights and the ticks their places.
    page.add(
        "\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
        "style-src 'unsafe-inline'\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>");
    page.text(heading);
    page.add(" — ");
    page.text(when);
    page.add("</title>\n<style>");
    page.add(style);
    page.add("</style>\n</head>\n<body>\n<header><h1>");
    page.text(heading);
    page.add("</h1><p class=\"period\">");
    page.text(when);
    page.add("</p>");
    if (chain) {
        std::string names;
        for (const NamedReport& shop : shops) {
            if (!names.empty()) names += ", ";
            names += shop.shop;
        }
        page.add("<p class=\"period\">");
        page.text(filled(tr("Shops: {1}"), {names}));
        page.add("</p>");
    }
    page.add("</header>\n<main>\n");
    // This way out closes the page itself, so its end tags must be kept in step with those at the
    // bottom. All that follows can count on at least one day.
    if (report.days.empty()) {
        page.add("<p class=\"note\">");
        page.text(tr("No rental, return or new record in this period."));
        page.add("</p>\n</main>\n</body>\n</html>\n");
        return page.take();
    }
    summary(page, report);

    // A single day gets no chart, in either branch: its figures stand in the summary and the
    // tables.
    if (report.days.size() > 1 && !chain) {
        std::vector<std::int64_t> takings;
        std::vector<std::int64_t> movies;
        std::vector<std::int64_t> games;
        for (const DayFigures& day : report.days) {
            takings.push_back(day.takings);
            movies.push_back(day.movieRentals);
            games.push_back(day.gameRentals);
        }
        barChart(page, tr("Takings per day"),
                 tr("A bar for each day's takings; the figures are in the table Day by day."),
                 report.days, {{takings, takingsColour}});
        // Movies come first in the list because the first series is stacked lowest, as the
        // description says.
        barChart(page, tr("Rentals per day"),
                 tr("A bar for each day's rentals, movies below and games above; the figures "
                    "are in the table Day by day."),
                 report.days, {{movies, movieColour}, {games, gameColour}});
        page.add("<p class=\"key\" aria-hidden=\"true\"><span style=\"background:");
        page.add(movieColour);
        page.add("\"></span>");
        page.text(tr("movies"));
        page.add("<span style=\"background:");
        page.add(gameColour);
        page.add("\"></span>");
        page.text(tr("games"));
        page.add("</p>\n");
    } else if (report.days.size() > 1) {
        // A bar of each shop's colour in each day, the shops in their order from the bottom.
        std::vector<Series> takings;
        std::vector<Series> rentals;
        for (std::size_t s = 0; s < shops.size(); ++s) {
            const std::string_view colour = shopColours[s % shopColours.size()];
            // Zeros for each day of the chain, so a day the shop has no entry for simply adds
            // nothing to the stack.
            Series shopTakings{std::vector<std::int64_t>(report.days.size(), 0), colour};
            Series shopRentals{std::vector<std::int64_t>(report.days.size(), 0), colour};
            for (const DayFigures& day : shops[s].report.days) {
                // Finds the shop's day among the chain's days by binary search; dates in
                // year-month-day form sort as text in calendar order. The index is used without a
                // test, so report.days must be sorted and contain each day of each shop. If the
                // chain starts on 2026-03-01 without gaps, a shop's entry for 2026-03-03 goes to
                // index 2.
                const auto at =
                    std::lower_bound(report.days.begin(), report.days.end(), day.day,
                                     [](const DayFigures& chainDay, const std::string& wanted) {
                                         return chainDay.day < wanted;
                                     });
                const auto index = static_cast<std::size_t>(at - report.days.begin());
                shopTakings.values[index] = day.takings;
                shopRentals.values[index] = day.movieRentals + day.gameRentals;
            }
            takings.push_back(std::move(shopTakings));
            rentals.push_back(std::move(shopRentals));
        }
        barChart(page, tr("Takings per day"),
                 tr("A bar for each day's takings, a part of it for each shop; the figures are "
                    "in the tables Shop by shop and Day by day."),
                 report.days, takings);
        barChart(page, tr("Rentals per day"),
                 tr("A bar for each day's rentals, a part of it for each shop; the figures are in "
                    "the tables Shop by shop and Day by day."),
                 report.days, rentals);
        page.add("<p class=\"key\" aria-hidden=\"true\">");
        // Same order and same modulo as the charts above, so each name stands beside its own
        // colour. With eight colours, a ninth shop takes the first again.
        for (std::size_t s = 0; s < shops.size(); ++s) {
            page.add("<span style=\"background:");
            page.add(shopColours[s % shopColours.size()]);
            page.add("\"></span>");
            page.text(shops[s].shop);
        }
        page.add("</p>\n");
    }

    if (chain) {
        page.add("<h2>");
        page.text(tr("Shop by shop"));
        page.add("</h2>\n<table>\n<thead><tr><th scope=\"col\" class=\"text\">");
        page.text(tr("Shop"));
        for (const char* column : {tr("Takings"), tr("Rentals"), tr("Returns"), tr("New")}) {
            page.add("</th><th scope=\"col\">");
            page.text(column);
        }
        page.add("</th></tr></thead>\n<tbody>\n");
        // A shop's total has the same type as a day's figures, so dayRow serves here with the
        // shop's name in place of a date.
        for (const NamedReport& shop : shops)
            dayRow(page, shop.shop, shop.report.total, "th");
        page.add("</tbody>\n<tfoot>\n");
        dayRow(page, tr("Total"), report.total, "td");
        page.add("</tfoot>\n</table>\n");
    }

    page.add("<h2>");
    page.text(tr("Day by day"));
    page.add("</h2>\n<table>\n<thead><tr><th scope=\"col\" class=\"text\">");
    page.text(tr("Day"));
    for (const char* column : {tr("Takings"), tr("Rentals"), tr("Returns"), tr("New")}) {
        page.add("</th><th scope=\"col\">");
        page.text(column);
    }
    page.add("</th></tr></thead>\n<tbody>\n");
    for (const DayFigures& day : report.days)
        dayRow(page, localDate(day.day), day, "th");
    // The print style makes tfoot an ordinary row group, so the total is printed once, after the
    // last day, instead of at the foot of each sheet.
    page.add("</tbody>\n<tfoot>\n");
    dayRow(page, tr("Total"), report.total, "td");
    page.add("</tfoot>\n</table>\n");
    ranking(page, tr("Movies rented most"), tr("Title"), report.topMovies);
    ranking(page, tr("Games rented most"), tr("Name"), report.topGames);
    ranking(page, tr("Members who rented most movies"), tr("Name"), report.topMembers);
    page.add("</main>\n</body>\n</html>\n");
    return page.take();
}

}  // namespace merlanto
