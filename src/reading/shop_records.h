// The shop's record files as the views from outside the counter read them: every whole record,
// read-only, block by block under the counters' short shared locks. A file that is not there
// holds no records (a counter creates it empty when it starts). The texts come out in UTF-8,
// with a control byte shown as the glyph the screen shows for it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/program_end.h"
#include "store/error_numbers.h"
#include "store/record_reading.h"
#include "store/short_string.h"

namespace merlanto {

// Calls action(record, number) for each whole record of the file, numbers from 0.
template <class Record, class Action>
void readShopRecords(std::string_view fileName, Action&& action) {
    try {
        readEveryRecord<Record>(fileName, std::forward<Action>(action));
    } catch (const RuntimeError& error) {
        if (error.number != error_number::fileNotFound) throw;
    }
}

// A stored text for a reader outside the program (UTF-8, no control characters).
std::string printableText(std::string_view cp437);
template <std::size_t N>
std::string shownText(const ShortString<N>& text) {
    return printableText(text.view());
}

// Who a member code names: the first member with that code in the members file, as the
// counter's rental finds them.
struct MemberContact {
    std::string name;
    std::int32_t phone = 0;
};
using MemberDirectory = std::unordered_map<std::int32_t, MemberContact>;
MemberDirectory readMemberDirectory();

}  // namespace merlanto
