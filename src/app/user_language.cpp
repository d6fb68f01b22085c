#include "app/user_language.h"

#include <langinfo.h>
#include <libintl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <charconv>
#include <clocale>
#include <ctime>
#include <string>
#include <vector>

#include "base/translation.h"

namespace merlanto {

namespace {

// The folder the running program is in, or empty when the system does not tell.
std::string programFolder() {
    std::array<char, 4096> path{};
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (length <= 0) return {};
    std::string folder(path.data(), static_cast<std::size_t>(length));
    const std::size_t slash = folder.rfind('/');
    return slash == std::string::npos ? std::string() : folder.substr(0, slash);
}

bool isFolder(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Digits grouped from the right as the locale's grouping string says: each byte one group's
// size, the last one repeated; CHAR_MAX (or none at all) ends the grouping.
std::string grouped(const std::string& digits, std::string_view separator,
                    std::string_view grouping) {
    if (separator.empty() || grouping.empty()) return digits;
    std::size_t left = digits.size();
    std::size_t rule = 0;
    std::vector<std::string> groups;
    for (;;) {
        const auto size = static_cast<unsigned char>(grouping[rule]);
        if (size == 0 || size >= 127 || left <= size) break;
        groups.push_back(digits.substr(left - size, size));
        left -= size;
        if (rule + 1 < grouping.size()) ++rule;
    }
    std::string text = digits.substr(0, left);
    for (auto group = groups.rbegin(); group != groups.rend(); ++group) {
        text += separator;
        text += *group;
    }
    return text;
}

}  // namespace

void useUserLanguage() {
    // A locale the machine lacks leaves the C locale: English, plain numbers.
    std::setlocale(LC_ALL, "");
    const std::string folder = programFolder();
    if (!folder.empty()) {
        const std::string beside = folder + "/locale";
        const std::string catalogues = isFolder(beside) ? beside : folder + "/../share/locale";
        ::bindtextdomain(translationDomain, catalogues.c_str());
    }
    // The program writes UTF-8 whatever the locale's own character set.
    ::bind_textdomain_codeset(translationDomain, "UTF-8");
}

bool isPlainLocale(int category) {
    const char* current = std::setlocale(category, nullptr);
    const std::string_view name = current == nullptr ? "C" : current;
    return name == "C" || name == "POSIX" || name.starts_with("C.");
}

std::string localNumber(std::int64_t number) {
    const std::lconv* forms = std::localeconv();
    // The magnitude's digits; the lowest number has no positive counterpart, so it is taken apart
    // from its last digit.
    const bool negative = number < 0;
    std::string digits;
    std::uint64_t magnitude = negative ? static_cast<std::uint64_t>(-(number + 1)) + 1
                                       : static_cast<std::uint64_t>(number);
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + magnitude % 10));
        magnitude /= 10;
    } while (magnitude > 0);
    const std::string text =
        forms == nullptr
            ? digits
            : grouped(digits, forms->thousands_sep == nullptr ? "" : forms->thousands_sep,
                      forms->grouping == nullptr ? "" : forms->grouping);
    return negative ? "-" + text : text;
}

std::string localDate(std::string_view isoDate) {
    if (isPlainLocale(LC_TIME)) return std::string(isoDate);
    const auto digits = [&](std::size_t from, std::size_t count) {
        int value = -1;
        const char* first = isoDate.data() + from;
        const auto [end, failure] = std::from_chars(first, first + count, value);
        return failure == std::errc() && end == first + count ? value : -1;
    };
    if (isoDate.size() != 10 || isoDate[4] != '-' || isoDate[7] != '-') return std::string(isoDate);
    std::tm day{};
    day.tm_year = digits(0, 4) - 1900;
    day.tm_mon = digits(5, 2) - 1;
    day.tm_mday = digits(8, 2);
    if (day.tm_year < -1900 || day.tm_mon < 0 || day.tm_mday < 0) return std::string(isoDate);
    // The locale's own order of day, month and year, with the year in full (a report spans
    // years, and "02/01/27" is read three ways).
    std::string form = ::nl_langinfo(D_FMT);
    for (std::size_t at = form.find("%y"); at != std::string::npos; at = form.find("%y", at))
        form.replace(at, 2, "%Y");
    std::array<char, 64> text{};
    const std::size_t length = std::strftime(text.data(), text.size(), form.c_str(), &day);
    if (length == 0) return std::string(isoDate);
    return std::string(text.data(), length);
}

}  // namespace merlanto
