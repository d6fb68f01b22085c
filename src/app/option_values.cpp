// The checks of option values the subcommands share, in the words of a UsageError.
#include <array>
#include <cstdint>
#include <string>

#include "app/command_options.h"
#include "base/translation.h"
#include "store/record_fields.h"

namespace merlanto {

// The result starts at 0 and is filled in only by numberProblem(), and it is returned only when
// that reports no problem. The bounds are wider than the 32-bit result, so a caller has to keep
// them within its range.
std::int32_t decimalValue(std::string_view value, std::string_view option, long long min,
                          long long max) {
    std::int32_t number = 0;
    const std::string problem = numberProblem(value, min, max, number);
    if (!problem.empty()) throw UsageError{filled(tr("{1} {2}"), {option, problem})};
    return number;
}

std::string dateValue(std::string_view value, std::string_view option) {
    const std::string shown = filled("{1} \"{2}\"", {option, value});
    // The digits from `from` on as a number, or -1 when one of them is not a digit.
    auto digits = [&](std::size_t from, std::size_t count) {
        int number = 0;
        for (std::size_t i = from; i < from + count; ++i) {
            if (value[i] < '0' || value[i] > '9') return -1;
            number = number * 10 + (value[i] - '0');
        }
        return number;
    };
    // Checked before any digit is read, since digits() indexes the text without looking at its
    // length.
    const bool shaped = value.size() == 10 && value[4] == '-' && value[7] == '-';
    const int year = shaped ? digits(0, 4) : -1;
    const int month = shaped ? digits(5, 2) : -1;
    const int day = shaped ? digits(8, 2) : -1;
    if (year < 0 || month < 1 || month > 12 || day < 1) {
        throw UsageError{filled(tr("{1} is not a date (YYYY-MM-DD, as 2026-03-02)"), {shown})};
    }
    // 2024 and 2000 are leap years, 1900 is not.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const std::array<int, 12> days = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is 1 to 12 by now, so the index stays inside the table. 2026-02-29 is refused
    // here: 29 is more than 28.
    if (day > days[static_cast<std::size_t>(month - 1)]) {
        throw UsageError{filled(tr("{1} is not a day of the calendar"), {shown})};
    }
    return std::string(value);
}

}  // namespace merlanto
