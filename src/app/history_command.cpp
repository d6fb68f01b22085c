// merlanto history: the history file printed one change a line, oldest first, optionally only
// the entries of one movie, game or member ("who had movie 7, and when").
#include <iostream>
#include <string>

#include "app/subcommands.h"
#include "store/cp437_text.h"
#include "store/file_steps.h"
#include "store/history_log.h"
#include "store/history_reading.h"

namespace merlanto {

namespace {

bool wanted(const HistoryEntry& entry, const HistoryRequest& request) {
    auto aboutCode = [&](std::string_view inFile, std::int32_t code) {
        return entry.file == inFile && (entry.codeBefore == code || entry.codeAfter == code);
    };
    if (request.movie) return aboutCode(MOVIES_FILE, *request.movie);
    if (request.game) return aboutCode(GAMES_FILE, *request.game);
    if (request.member) {
        if (aboutCode(MEMBERS_FILE, *request.member)) return true;
        // The movies this member took out and brought back.
        return entry.file == MOVIES_FILE &&
               ((entry.action == "rental" && entry.renterAfter == *request.member) ||
                (entry.action == "return" && entry.renterBefore == *request.member));
    }
    return true;
}

}  // namespace

int runHistory(const HistoryRequest& request) {
    int problems = 0;
    readHistory(
        [&](std::int64_t, const HistoryEntry& entry) {
            if (!wanted(entry, request)) return;
            // The log is a file anyone may have edited: nothing in it reaches the terminal as
            // a control character.
            std::cout << printableUtf8(entry.time) << "  " << printableUtf8(entry.action) << "  "
                      << printableUtf8(entry.file);
            if (!entry.record.empty()) std::cout << " record " << printableUtf8(entry.record);
            std::cout << "  " << printableUtf8(entry.summary) << "\n";
        },
        [&](std::int64_t line, const std::string& why) {
            std::cerr << HISTORY_FILE << ":" << line << ": " << why << "\n";
            ++problems;
        });
    return problems == 0 ? 0 : 1;
}

}  // namespace merlanto
