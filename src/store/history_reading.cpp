#include "store/history_reading.h"

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/translation.h"
#include "store/file_steps.h"
#include "store/history_log.h"
#include "store/text_files.h"

namespace merlanto {

namespace {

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
    const std::optional<HistoryAction> action = historyActionNamed(stringAt(entry, "action"));
    const Json& before = side(entry, "before");
    const Json& after = side(entry, "after");
    const Json& fields = after.empty() ? before : after;
    // The record: "movie 7 \"Titanic\"".
    std::string what;
    if (fields.contains("code")) {
        const char* nameKey = fields.contains("title") ? "title" : "name";
        const std::string code = textOf(fields["code"]);
        std::string name;
        if (fields.contains(nameKey))
            name.append("\"").append(textOf(fields[nameKey])).append("\"");
        const char* pattern = "{1}";
        if (file == MOVIES_FILE) pattern = name.empty() ? tr("movie {1}") : tr("movie {1} {2}");
        if (file == GAMES_FILE) pattern = name.empty() ? tr("game {1}") : tr("game {1} {2}");
        if (file == MEMBERS_FILE) pattern = name.empty() ? tr("member {1}") : tr("member {1} {2}");
        what = filled(pattern, {code, name});
    }
    if (!action) return what;
    switch (*action) {
        case HistoryAction::rental:
            if (file == MOVIES_FILE && fields.contains("renterCode")) {
                return filled(tr("{1} rented to member {2}"), {what, textOf(fields["renterCode"])});
            }
            break;
        case HistoryAction::giveBack:
            if (file == MOVIES_FILE && before.contains("renterCode")) {
                return filled(tr("{1} returned by member {2}"),
                              {what, textOf(before["renterCode"])});
            }
            break;
        case HistoryAction::change:
            if (entry.contains("before") && entry["before"].is_object()) {
                std::string changes;
                for (const auto& [key, value] : fields.items()) {
                    if (before.contains(key) && before[key] == value) continue;
                    if (!changes.empty()) changes += ", ";
                    changes += key + ": " + (before.contains(key) ? textOf(before[key]) : "") +
                               " -> " + textOf(value);
                }
                if (changes.empty()) return filled(tr("{1} written unchanged"), {what});
                return what + " " + changes;
            }
            break;
        case HistoryAction::deleteMembers:
            return tr("all members deleted");
        case HistoryAction::import: {
            const std::string records = stringAt(entry, "records");
            return filled(records == "1" ? tr("{1} record from {2}, from record {3} on")
                                         : tr("{1} records from {2}, from record {3} on"),
                          {records, stringAt(entry, "source"), stringAt(entry, "record")});
        }
        case HistoryAction::repair:
            return filled(tr("{1} torn bytes removed, copy in {2}"),
                          {stringAt(entry, "removed_bytes"), stringAt(entry, "backup")});
        case HistoryAction::newMovie:
        case HistoryAction::newGame:
        case HistoryAction::newMember:
            break;
    }
    return what;
}

// An import's codes: each item a code or a [first, last] run.
std::vector<CodeRun> codesOf(const Json& entry) {
    std::vector<CodeRun> runs;
    const auto found = entry.find("codes");
    if (found == entry.end() || !found->is_array()) return runs;
    for (const Json& item : *found) {
        if (item.is_number_integer()) {
            const auto code = item.get<std::int64_t>();
            runs.push_back({code, code});
        } else if (item.is_array() && item.size() == 2 && item[0].is_number_integer() &&
                   item[1].is_number_integer()) {
            runs.push_back({item[0].get<std::int64_t>(), item[1].get<std::int64_t>()});
        }
    }
    return runs;
}

HistoryEntry entryOf(const Json& entry) {
    HistoryEntry read;
    read.time = stringAt(entry, "time");
    read.actionName = stringAt(entry, "action");
    read.action = historyActionNamed(read.actionName);
    read.file = stringAt(entry, "file");
    // An import's "record" is where its records begin, not one record.
    if (!entry.contains("records")) read.record = stringAt(entry, "record");
    read.codeBefore = numberAt(side(entry, "before"), "code");
    read.codeAfter = numberAt(side(entry, "after"), "code");
    read.renterBefore = numberAt(side(entry, "before"), "renterCode");
    read.renterAfter = numberAt(side(entry, "after"), "renterCode");
    read.codes = codesOf(entry);
    read.summary = summaryOf(entry);
    read.line = &entry;
    return read;
}

// Whether the line has the shape of an entry the program wrote: one object, on one line of its
// own. A line cut short, or two fused into one, has not.
bool looksWhole(std::string_view line) {
    return line.starts_with('{') && line.ends_with('}') &&
           line.find("{\"time\":", 1) == std::string_view::npos;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// The character before `at` and the one from `at` on, blanks passed over; 0 at the line's ends.
char before(std::string_view line, std::size_t at) {
    while (at > 0 && isBlank(line[at - 1]))
        --at;
    return at == 0 ? '\0' : line[at - 1];
}

char from(std::string_view line, std::size_t at) {
    while (at < line.size() && isBlank(line[at]))
        ++at;
    return at == line.size() ? '\0' : line[at];
}

// The text of a string member near the line's start: `"key":"value"`.
std::optional<std::string_view> leadingString(std::string_view line, std::string_view key,
                                              std::size_t within) {
    // Where the program writes it: after {"time":"...", a time of 25 characters. Looked at first,
    // since every reading of a long history asks this of each line.
    constexpr std::size_t afterTheTime = 9 + 25 + 2;
    std::size_t at =
        line.size() >= afterTheTime + key.size() && line.substr(afterTheTime, key.size()) == key
            ? afterTheTime
            : std::string_view::npos;
    if (at == std::string_view::npos) at = line.substr(0, within).find(key);
    if (at == std::string_view::npos) return std::nullopt;
    const std::size_t value = at + key.size();
    const std::size_t end = line.find('"', value);
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view text = line.substr(value, end - value);
    // An escape may stand for anything; the reader then looks at the whole line.
    if (text.find('\\') != std::string_view::npos) return std::nullopt;
    return text;
}

}  // namespace

void readHistory(const HistoryEntryAction& entry, const HistoryProblemAction& problem) {
    readHistory(HistoryLineTest(), entry, problem);
}

void readHistory(const HistoryLineTest& mayBeWanted, const HistoryEntryAction& entry,
                 const HistoryProblemAction& problem) {
    forEachHistoryLine([&](std::int64_t lineNumber, std::string_view line, bool tooLong) {
        if (tooLong) {
            problem(lineNumber,
                    filled(tr("longer than {1} bytes"), {std::to_string(longestHistoryLine)}));
            return;
        }
        if (line.empty()) return;
        if (mayBeWanted && !mayBeWanted(line) && looksWhole(line)) return;
        const Json parsed = Json::parse(line, nullptr, false);
        if (parsed.is_discarded() || !parsed.is_object()) {
            problem(lineNumber, tr("not a history entry (a JSON object)"));
            return;
        }
        entry(lineNumber, entryOf(parsed));
    });
}

void forEachHistoryLine(const HistoryLineAction& action) {
    // Opened in one step, so a history removed meanwhile is no history rather than error 2.
    std::optional<InputFile> input = InputFile::openIfPresent(std::string(HISTORY_FILE));
    if (!input) return;
    std::int64_t lineNumber = 0;
    auto lineRead = [&](std::string_view line, bool tooLong) {
        action(++lineNumber, line, tooLong);
    };
    std::vector<char> block(std::size_t{256} * 1024);
    // A line that runs over from one block into the next, or that is too long to keep.
    std::string carried;
    bool carryingTooLong = false;
    bool carrying = false;
    for (;;) {
        const std::size_t count = input->read(block.data(), block.size());
        if (count == 0) break;
        std::string_view rest(block.data(), count);
        for (;;) {
            const std::size_t end = rest.find('\n');
            const std::string_view piece = rest.substr(0, end);
            if (carrying || end == std::string_view::npos) {
                if (carried.size() + piece.size() > longestHistoryLine) {
                    carryingTooLong = true;
                    carried.clear();
                } else if (!carryingTooLong) {
                    carried.append(piece);
                }
                carrying = true;
            }
            if (end == std::string_view::npos) break;
            if (carrying) {
                lineRead(carried, carryingTooLong);
                carried.clear();
                carryingTooLong = false;
                carrying = false;
            } else {
                lineRead(piece, piece.size() > longestHistoryLine);
            }
            rest.remove_prefix(end + 1);
        }
    }
    // A last line without its line end; nothing when the file ends with one.
    if (carrying && (!carried.empty() || carryingTooLong)) lineRead(carried, carryingTooLong);
}

bool mentionsNumber(std::string_view line, std::int64_t number) {
    const std::string text = std::to_string(number);
    for (std::size_t at = line.find(text); at != std::string_view::npos;
         at = line.find(text, at + 1)) {
        const std::size_t end = at + text.size();
        // Not part of a longer number: no digit, sign or point next to it.
        if (at > 0 && (isDigit(line[at - 1]) || line[at - 1] == '-' || line[at - 1] == '.')) {
            continue;
        }
        if (end < line.size() &&
            (isDigit(line[end]) || line[end] == '.' || line[end] == 'e' || line[end] == 'E')) {
            continue;
        }
        // A value of its own: after a key or in a list, and before the next member or the end.
        const char left = before(line, at);
        const char right = from(line, end);
        if ((left == ':' || left == ',' || left == '[') &&
            (right == ',' || right == '}' || right == ']')) {
            return true;
        }
    }
    return false;
}

std::optional<HistoryAction> entryAction(std::string_view line) {
    const std::optional<std::string_view> name = leadingString(line, "\"action\":\"", 64);
    if (!name) return std::nullopt;
    return historyActionNamed(*name);
}

std::optional<std::string_view> entryDate(std::string_view line) {
    if (!line.starts_with("{\"time\":\"")) return std::nullopt;
    return dateOf(line.substr(9));
}

std::optional<std::string_view> dateOf(std::string_view time) {
    const std::string_view date = time.substr(0, 10);
    if (date.size() != 10 || date[4] != '-' || date[7] != '-') return std::nullopt;
    for (const std::size_t digit : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (!isDigit(date[digit])) return std::nullopt;
    }
    return date;
}

std::string historyJsonLine(const Json& line) {
    const std::string text = line.dump(-1, ' ', false, Json::error_handler_t::replace);
    // U+0080 to U+009F are C2 80 to C2 9F in UTF-8, bytes that stand nowhere else in the JSON
    // text: outside strings it is all ASCII, and inside them no other character has them.
    std::string safe;
    safe.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        if (static_cast<unsigned char>(text[i]) == 0xC2 && next >= 0x80 && next <= 0x9F) {
            static constexpr char hex[] = "0123456789abcdef";
            safe += "\\u00";
            safe += hex[next >> 4];
            safe += hex[next & 0x0F];
            ++i;
        } else {
            safe += text[i];
        }
    }
    return safe;
}

}  // namespace merlanto
