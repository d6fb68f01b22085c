#include "store/history_reading.h"

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "store/file_steps.h"
#include "store/history_log.h"
#include "store/text_files.h"

namespace merlanto {

namespace {

// A line longer than this is no entry the program wrote.
constexpr std::size_t longestLine = std::size_t{1024} * 1024;

using Json = nlohmann::ordered_json;

std::string textOf(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string stringAt(const Json& entry, const char* key) {
    const auto found = entry.find(key);
    return found == entry.end() ? std::string() : textOf(*found);
}

// The record's fields on one side of the change, or an empty object.
const Json& side(const Json& entry, const char* name) {
    static const Json none = Json::object();
    const auto found = entry.find(name);
    return found != entry.end() && found->is_object() ? *found : none;
}

std::optional<std::int64_t> numberAt(const Json& fields, const char* key) {
    const auto found = fields.find(key);
    if (found == fields.end() || !found->is_number_integer()) return std::nullopt;
    return found->get<std::int64_t>();
}

// What the entry did, in a few words: the record it is about and what changed in it.
std::string summaryOf(const Json& entry) {
    const std::string file = stringAt(entry, "file");
    const std::string action = stringAt(entry, "action");
    const Json& before = side(entry, "before");
    const Json& after = side(entry, "after");
    const Json& fields = after.empty() ? before : after;
    std::string what;
    if (file == MOVIES_FILE) what = "movie ";
    if (file == GAMES_FILE) what = "game ";
    if (file == MEMBERS_FILE) what = "member ";
    if (fields.contains("code")) {
        what += textOf(fields["code"]);
        const char* nameKey = fields.contains("title") ? "title" : "name";
        if (fields.contains(nameKey)) what += " \"" + textOf(fields[nameKey]) + "\"";
    }
    if (action == "rental" && file == MOVIES_FILE && fields.contains("renterCode")) {
        return what + " rented to member " + textOf(fields["renterCode"]);
    }
    if (action == "return" && file == MOVIES_FILE && before.contains("renterCode")) {
        return what + " returned by member " + textOf(before["renterCode"]);
    }
    if (action == "change" && entry.contains("before") && entry["before"].is_object()) {
        std::string changes;
        for (const auto& [key, value] : fields.items()) {
            if (before.contains(key) && before[key] == value) continue;
            if (!changes.empty()) changes += ", ";
            changes += key + ": " + (before.contains(key) ? textOf(before[key]) : "") + " -> " +
                       textOf(value);
        }
        return what + (changes.empty() ? " written unchanged" : " " + changes);
    }
    if (action == "delete_members") return "all members deleted";
    if (action == "import") {
        return stringAt(entry, "records") + " records from " + stringAt(entry, "source") +
               ", from record " + stringAt(entry, "record") + " on";
    }
    if (action == "repair") {
        return stringAt(entry, "removed_bytes") + " torn bytes removed, copy in " +
               stringAt(entry, "backup");
    }
    return what;
}

HistoryEntry entryOf(const Json& entry) {
    HistoryEntry read;
    read.time = stringAt(entry, "time");
    read.action = stringAt(entry, "action");
    read.file = stringAt(entry, "file");
    // An import's "record" is where its records begin, not one record.
    if (!entry.contains("records")) read.record = stringAt(entry, "record");
    read.codeBefore = numberAt(side(entry, "before"), "code");
    read.codeAfter = numberAt(side(entry, "after"), "code");
    read.renterBefore = numberAt(side(entry, "before"), "renterCode");
    read.renterAfter = numberAt(side(entry, "after"), "renterCode");
    read.summary = summaryOf(entry);
    return read;
}

}  // namespace

void readHistory(const std::function<void(std::int64_t, const HistoryEntry&)>& entry,
                 const std::function<void(std::int64_t, const std::string&)>& problem) {
    // Opened in one step, so a history removed meanwhile is no history rather than error 2.
    std::optional<InputFile> input = InputFile::openIfPresent(std::string(HISTORY_FILE));
    if (!input) return;
    std::vector<char> block(std::size_t{64} * 1024);
    std::string line;
    bool tooLong = false;
    std::int64_t lineNumber = 1;
    auto finishLine = [&] {
        if (tooLong) {
            problem(lineNumber, "longer than " + std::to_string(longestLine) + " bytes");
        } else if (!line.empty()) {
            Json parsed = Json::parse(line, nullptr, false);
            if (parsed.is_discarded() || !parsed.is_object()) {
                problem(lineNumber, "not a history entry (a JSON object)");
            } else {
                entry(lineNumber, entryOf(parsed));
            }
        }
        line.clear();
        tooLong = false;
        ++lineNumber;
    };
    for (;;) {
        const std::size_t count = input->read(block.data(), block.size());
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
