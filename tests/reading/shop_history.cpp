/*
 * Builds history log lines for the tests and the rented or returned records that go in them. Each
 * entry starts from the same four fields, gets the part its kind needs, and is kept as text in
 * lines_ in the order of the calls. Nothing reaches the disk until write(), so that has to be
 * called before the code under test reads the log. Times are passed as text, either from daysAgo()
 * or written out by the test.
 */
#include "shop_history.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>

#include "store/history_log.h"
#include "store/record_fields.h"
#include "store/records.h"

namespace merlanto::test {

namespace {

using Json = nlohmann::ordered_json;

}  // namespace

std::string historyTime(std::chrono::sys_seconds moment) {
    // Flooring, unlike a cast that cuts towards zero, keeps the time of day from going negative
    // for moments before 1970.
    const auto day = std::chrono::floor<std::chrono::days>(moment);
    const std::chrono::year_month_day date{day};
    const std::chrono::hh_mm_ss time{moment - day};
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d+00:00",
                  static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), static_cast<int>(time.hours().count()),
                  static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return text;
}

namespace {

// ordered_json keeps the fields in the order they are set, so they appear in the log as time,
// action, file, record.
Json entry(std::string_view time, std::string_view action, std::string_view file,
           std::int64_t record) {
    Json line;
    line["time"] = time;
    line["action"] = action;
    line["file"] = file;
    line["record"] = record;
    return line;
}

}  // namespace

std::chrono::sys_seconds testNow() {
    return std::chrono::sys_days{std::chrono::year{2026} / 3 / 10} + std::chrono::hours{12};
}

std::string daysAgo(int days, int hours) {
    return historyTime(testNow() - std::chrono::days{days} - std::chrono::hours{hours});
}

template <class Record>
void ShopHistory::rewrite(std::string_view time, std::string_view action, std::string_view file,
                          std::int64_t record, const Record& before, const Record& after) {
    Json line = entry(time, action, file, record);
    line["before"] = fieldsJson(namedFields(before));
    line["after"] = fieldsJson(namedFields(after));
    // dump() without an indent gives one line and escapes line breaks inside strings, so one entry
    // stays one line of the log.
    lines_.push_back(line.dump());
}

template <class Record>
void ShopHistory::added(std::string_view time, std::string_view action, std::string_view file,
                        std::int64_t record, const Record& after) {
    Json line = entry(time, action, file, record);
    // A new record has no earlier state, which is logged as null and not left out.
    line["before"] = nullptr;
    line["after"] = fieldsJson(namedFields(after));
    lines_.push_back(line.dump());
}

// The template bodies are in this file only, so each record type a test uses needs its
// instantiation here, or linking fails.
template void ShopHistory::rewrite(std::string_view, std::string_view, std::string_view,
                                   std::int64_t, const MovieRecord&, const MovieRecord&);
template void ShopHistory::rewrite(std::string_view, std::string_view, std::string_view,
                                   std::int64_t, const GameRecord&, const GameRecord&);
template void ShopHistory::added(std::string_view, std::string_view, std::string_view, std::int64_t,
                                 const MovieRecord&);
template void ShopHistory::added(std::string_view, std::string_view, std::string_view, std::int64_t,
                                 const GameRecord&);
template void ShopHistory::added(std::string_view, std::string_view, std::string_view, std::int64_t,
                                 const MemberRecord&);

// One entry stands for a whole run of records: first 1 and count 40 make a single line, yet the
// report counts 40 new games.
void ShopHistory::imported(std::string_view time, std::string_view file, std::int64_t first,
                           std::int64_t count) {
    Json line = entry(time, "import", file, first);
    line["records"] = count;
    line["source"] = "altas.csv";
    lines_.push_back(line.dump());
}

void ShopHistory::write() const {
    // Truncating replaces any log already there. Binary mode keeps "\n" as a single byte on every
    // platform.
    std::ofstream out(std::string(HISTORY_FILE), std::ios::binary | std::ios::trunc);
    for (const std::string& text : lines_)
        out << text << "\n";
}

// The movie is taken by value, so the caller's stays as it was and can serve as the "before" of
// the same entry.
MovieRecord rentedTo(MovieRecord movie, std::int32_t member) {
    movie.status.assign(MOVIE_RENTED);
    movie.renterCode = member;
    return movie;
}

// Only the status changes; the renter's code stays in the record.
MovieRecord givenBack(MovieRecord movie) {
    movie.status.assign(MOVIE_AVAILABLE);
    return movie;
}

GameRecord rented(GameRecord game) {
    game.status.assign(GAME_RENTED);
    return game;
}

GameRecord givenBack(GameRecord game) {
    game.status.assign(GAME_AVAILABLE);
    return game;
}

}  // namespace merlanto::test
