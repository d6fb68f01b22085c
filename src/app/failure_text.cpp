#include "app/failure_text.h"

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "base/translation.h"
#include "store/error_numbers.h"

namespace merlanto {

namespace {

const char* causeOf(int number) {
    switch (number) {
        case error_number::fileNotFound:
            return tr("file not found");
        case error_number::pathNotFound:
            return tr("folder not found");
        case error_number::tooManyOpenFiles:
            return tr("too many open files");
        case error_number::accessDenied:
            return tr("access denied");
        case error_number::readPastEnd:
            return tr("read past the end");
        case error_number::diskWriteError:
            return tr("write failed (disk full?)");
        case error_number::writeProtected:
            return tr("write-protected");
        case error_number::driveNotReady:
            return tr("device not ready");
        default:
            return tr("input/output failure");
    }
}

// The place of a stop is "<operation> <file>", the operation one of the file steps' own words.
std::string placeText(const std::string& place) {
    const std::size_t blank = place.find(' ');
    const std::string_view operation = std::string_view(place).substr(0, blank);
    const std::string file = blank == std::string::npos ? std::string() : place.substr(blank + 1);
    const std::array<std::pair<std::string_view, const char*>, 11> operations = {{
        {"open", tr("open {1}")},
        {"create", tr("create {1}")},
        {"read", tr("read {1}")},
        {"write", tr("write {1}")},
        {"seek", tr("seek in {1}")},
        {"close", tr("close {1}")},
        {"rename", tr("rename {1}")},
        {"erase", tr("erase {1}")},
        {"size", tr("measure {1}")},
        {"enter", tr("enter {1}")},
        {"lock", tr("lock {1}")},
    }};
    for (const auto& [word, pattern] : operations) {
        if (word == operation) return filled(pattern, {file});
    }
    return place;
}

}  // namespace

std::string failureText(const RuntimeError& error) {
    return filled(tr("cannot {1}: {2} (error {3})"),
                  {placeText(error.place), causeOf(error.number), std::to_string(error.number)});
}

}  // namespace merlanto
