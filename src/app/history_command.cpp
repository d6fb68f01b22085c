// merlanto history: the history file printed one change a line, oldest first, optionally only
// the entries of one movie, game or member ("who had movie 7, and when").
#include <iostream>
#include <string>

#include "app/subcommands.h"
#include "store/file_steps.h"
#include "store/history_log.h"
#include "store/history_reading.h"

namespace merlanto {

namespace {

using Json = nlohmann::json;

std::string textOf(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The record's fields after the change, or before it when it has none after.
const Json& fieldsOf(const Json& entry) {
    static const Json none = Json::object();
    for (const char* side : {"after", "before"}) {
        const auto found = entry.find(side);
        if (found != entry.end() && found->is_object()) return *found;
    }
    return none;
}

bool hasCode(const Json& entry, const char* side, std::int32_t code) {
    const auto fields = entry.find(side);
    if (fields == entry.end() || !fields->is_object()) return false;
    const auto value = fields->find("code");
    return value != fields->end() && value->is_number_integer() && *value == code;
}

bool hasRenter(const Json& entry, const char* side, std::int32_t code) {
    const auto fields = entry.find(side);
    if (fields == entry.end() || !fields->is_object()) return false;
    const auto value = fields->find("renterCode");
    return value != fields->end() && value->is_number_integer() && *value == code;
}

std::string stringAt(const Json& entry, const char* key) {
    const auto found = entry.find(key);
    return found == entry.end() ? std::string() : textOf(*found);
}

bool wanted(const Json& entry, const HistoryRequest& request) {
    const std::string file = stringAt(entry, "file");
    const std::string action = stringAt(entry, "action");
    auto aboutCode = [&](std::string_view inFile, std::int32_t code) {
        return file == inFile && (hasCode(entry, "before", code) || hasCode(entry, "after", code));
    };
    if (request.movie) return aboutCode(MOVIES_FILE, *request.movie);
    if (request.game) return aboutCode(GAMES_FILE, *request.game);
    if (request.member) {
        if (aboutCode(MEMBERS_FILE, *request.member)) return true;
        // The movies this member took out and brought back.
        return file == MOVIES_FILE &&
               ((action == "rental" && hasRenter(entry, "after", *request.member)) ||
                (action == "return" && hasRenter(entry, "before", *request.member)));
    }
    return true;
}

// What the entry did, in a few words: the record it is about and what changed in it.
std::string described(const Json& entry) {
    const std::string file = stringAt(entry, "file");
    const std::string action = stringAt(entry, "action");
    const Json& fields = fieldsOf(entry);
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
    if (action == "return" && file == MOVIES_FILE && entry.contains("before") &&
        entry["before"].is_object() && entry["before"].contains("renterCode")) {
        return what + " returned by member " + textOf(entry["before"]["renterCode"]);
    }
    if (action == "change" && entry.contains("before") && entry["before"].is_object()) {
        const Json& before = entry["before"];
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

}  // namespace

int runHistory(const HistoryRequest& request) {
    int problems = 0;
    readHistory(
        [&](std::int64_t, const Json& entry) {
            if (!wanted(entry, request)) return;
            std::string record = stringAt(entry, "record");
            std::cout << stringAt(entry, "time") << "  " << stringAt(entry, "action") << "  "
                      << stringAt(entry, "file");
            if (entry.contains("record") && !entry.contains("records")) {
                std::cout << " record " << record;
            }
            std::cout << "  " << described(entry) << "\n";
        },
        [&](std::int64_t line, const std::string& why) {
            std::cerr << HISTORY_FILE << ":" << line << ": " << why << "\n";
            ++problems;
        });
    return problems == 0 ? 0 : 1;
}

}  // namespace merlanto
