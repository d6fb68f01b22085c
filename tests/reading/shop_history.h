// A shop's history with the times a test chooses: lines of merlanto.log in the form the counter
// writes them (the record's fields from the same named fields), dated some days back from a
// fixed "now", so that the overdue list and the report can be checked to the day.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/records.h"

namespace merlanto::test {

// The moment every test of these calls "now": 2026-03-10 12:00:00 UTC.
std::chrono::sys_seconds testNow();

// "2026-03-07T12:00:00+00:00": a moment as the counter writes it, in UTC.
std::string historyTime(std::chrono::sys_seconds moment);

// "2026-03-07T12:00:00+00:00" for testNow() minus `days` (and minus `hours`).
std::string daysAgo(int days, int hours = 0);

class ShopHistory {
  public:
    // A rental or return at the counter: the record before and after, as a rewrite logs it.
    template <class Record>
    void rewrite(std::string_view time, std::string_view action, std::string_view file,
                 std::int64_t record, const Record& before, const Record& after);
    template <class Record>
    void added(std::string_view time, std::string_view action, std::string_view file,
               std::int64_t record, const Record& after);
    void imported(std::string_view time, std::string_view file, std::int64_t first,
                  std::int64_t count);
    void line(std::string text) { lines_.push_back(std::move(text)); }

    // Writes the lines to merlanto.log in the current folder.
    void write() const;

  private:
    std::vector<std::string> lines_;
};

// A movie rented (status "Alquilada", renter set) or given back, from the one given.
MovieRecord rentedTo(MovieRecord movie, std::int32_t member);
MovieRecord givenBack(MovieRecord movie);
GameRecord rented(GameRecord game);
GameRecord givenBack(GameRecord game);

}  // namespace merlanto::test
