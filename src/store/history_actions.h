// The changes the history tells, and the one name each has in its lines ("action":"rental").
// The writer and every reader of the history take the names from here.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace merlanto {

enum class HistoryAction {
    newMovie,       // a movie entered at the counter
    newGame,        // a game entered at the counter
    newMember,      // a member entered at the counter
    rental,         // a movie or game rewritten from available to rented
    giveBack,       // ... from rented to available
    change,         // any other rewrite of a record
    deleteMembers,  // the members file emptied
    import,         // records appended from a CSV file
    repair,         // a torn write removed from a file's end
};

struct HistoryActionName {
    HistoryAction action;
    std::string_view name;
};

// One row for each action, in the order of the enum.
inline constexpr std::array<HistoryActionName, 9> historyActionNames = {{
    {HistoryAction::newMovie, "new_movie"},
    {HistoryAction::newGame, "new_game"},
    {HistoryAction::newMember, "new_member"},
    {HistoryAction::rental, "rental"},
    {HistoryAction::giveBack, "return"},
    {HistoryAction::change, "change"},
    {HistoryAction::deleteMembers, "delete_members"},
    {HistoryAction::import, "import"},
    {HistoryAction::repair, "repair"},
}};

constexpr bool rowsInEnumOrder() {
    for (std::size_t i = 0; i < historyActionNames.size(); ++i) {
        if (historyActionNames[i].action != static_cast<HistoryAction>(i)) return false;
    }
    return true;
}
static_assert(rowsInEnumOrder(), "historyActionNames has one row per action, in the enum's order");

constexpr std::string_view nameOf(HistoryAction action) {
    return historyActionNames[static_cast<std::size_t>(action)].name;
}

// The action of that name, or nothing for a name the program does not write.
constexpr std::optional<HistoryAction> historyActionNamed(std::string_view name) {
    for (const HistoryActionName& row : historyActionNames) {
        if (row.name == name) return row.action;
    }
    return std::nullopt;
}

}  // namespace merlanto
