// The shop's history brought up to date in the database, inside the publisher's transaction: the
// lines not yet published, each with its number, in order. The database remembers where it has
// reached (the end of the last line published, and that line's place and digest); a history whose
// last published line is no longer where it was has been cut or replaced, and is published as a
// new history of the shop, the old one kept. A last line without its line end (a counter's write
// cut short) is kept apart as the history's tail, replaced as it changes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace merlanto {

class Database;

// A line longer than this is not published (nor anything after it) and is told as a problem.
inline constexpr std::int64_t longestPublishedLine = std::int64_t{64} * 1024 * 1024;

struct PublishedHistory {
    bool known = false;  // the database has a row for the shop's current history
    int history = 1;
    bool present = false;
    std::int64_t lines = 0;
    std::int64_t endOffset = 0;  // just after the last line published
    std::int64_t lastLineStart = 0;
    std::vector<std::uint8_t> lastLineDigest;
    std::vector<std::uint8_t> tail;
};

enum class HistoryRestart { none, cut, replaced, gone };

struct HistoryPublication {
    int history = 1;
    HistoryRestart restart = HistoryRestart::none;
    // The lines sent, from firstLine on.
    std::int64_t lines = 0;
    std::int64_t firstLine = 0;
    std::int64_t lastLineBefore = 0;  // of the history before a restart
    bool otherChange = false;         // its tail, or whether the file is there
    // The number of a line too long to publish; nothing from it on was published.
    std::optional<std::int64_t> tooLongLine;
    bool changed() const { return lines > 0 || restart != HistoryRestart::none || otherChange; }
};

PublishedHistory publishedHistory(Database& database, std::int64_t shopId, int history);

HistoryPublication publishHistory(Database& database, std::int64_t shopId,
                                  const PublishedHistory& before);

}  // namespace merlanto
