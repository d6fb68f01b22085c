#include "app/failure_text.h"

#include <sys/stat.h>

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

// The file of a stop's place, "<operation> <file>".
std::string fileOf(const std::string& place) {
    const std::size_t blank = place.find(' ');
    return blank == std::string::npos ? std::string() : place.substr(blank + 1);
}

// Access denied says more when the file shows why: a folder where a file was wanted, or a file
// that has another name as well (a hard link), which the program does not write through.
const char* deniedCause(const std::string& file) {
    struct stat status {};
    if (file.empty() || ::stat(file.c_str(), &status) != 0) return tr("access denied");
    if (S_ISDIR(status.st_mode)) return tr("is a folder");
    if (S_ISREG(status.st_mode) && status.st_nlink > 1) {
        return tr("it has another name as well (a hard link), so it is not written");
    }
    return tr("access denied");
}

// The place of a stop is "<operation> <file>", the operation one of the file steps' own words.
std::string placeText(const std::string& place) {
    const std::size_t blank = place.find(' ');
    const std::string_view operation = std::string_view(place).substr(0, blank);
    const std::string file = fileOf(place);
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
    const char* cause = error.number == error_number::accessDenied
                            ? deniedCause(fileOf(error.place))
                            : causeOf(error.number);
    return filled(tr("cannot {1}: {2} (error {3})"),
                  {placeText(error.place), cause, std::to_string(error.number)});
}

}  // namespace merlanto
