#include "store/history_reading.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <vector>

#include "store/history_log.h"
#include "store/text_files.h"

namespace merlanto {

namespace {

// A line longer than this is no entry the program wrote.
constexpr std::size_t longestLine = 1024 * 1024;

}  // namespace

void readHistory(const std::function<void(std::int64_t, const nlohmann::json&)>& entry,
                 const std::function<void(std::int64_t, const std::string&)>& problem) {
    struct stat status {};
    const std::string path(HISTORY_FILE);
    if (::stat(path.c_str(), &status) != 0 && errno == ENOENT) return;
    InputFile input(path);
    std::vector<char> block(64 * 1024);
    std::string line;
    bool tooLong = false;
    std::int64_t lineNumber = 1;
    auto finishLine = [&] {
        if (tooLong) {
            problem(lineNumber, "longer than " + std::to_string(longestLine) + " bytes");
        } else if (!line.empty()) {
            nlohmann::json parsed = nlohmann::json::parse(line, nullptr, false);
            if (parsed.is_discarded() || !parsed.is_object()) {
                problem(lineNumber, "not a history entry (a JSON object)");
            } else {
                entry(lineNumber, parsed);
            }
        }
        line.clear();
        tooLong = false;
        ++lineNumber;
    };
    for (;;) {
        const std::size_t count = input.read(block.data(), block.size());
        if (count == 0) break;
        for (std::size_t i = 0; i < count; ++i) {
            if (block[i] == '\n') {
                finishLine();
            } else if (line.size() < longestLine) {
                line += block[i];
            } else {
                tooLong = true;
            }
        }
    }
    if (!line.empty() || tooLong) finishLine();
}

}  // namespace merlanto
