// The three record kinds by the names the command line and the exported files give them.
#pragma once

#include <string_view>

#include "store/file_steps.h"
#include "store/records.h"

namespace merlanto {

template <class Record>
struct RecordKind;

template <>
struct RecordKind<MovieRecord> {
    static constexpr std::string_view name = "movies";
    static constexpr std::string_view fileName = MOVIES_FILE;
};

template <>
struct RecordKind<GameRecord> {
    static constexpr std::string_view name = "games";
    static constexpr std::string_view fileName = GAMES_FILE;
};

template <>
struct RecordKind<MemberRecord> {
    static constexpr std::string_view name = "members";
    static constexpr std::string_view fileName = MEMBERS_FILE;
};

}  // namespace merlanto
