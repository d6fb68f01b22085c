// Reading the shop's history back, line by line, for the history listing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace merlanto {

// The history's lines in order: entry(line number, the entry) for each line that is a JSON
// object, problem(line number, why) for one that is not. A missing history file has no lines.
void readHistory(const std::function<void(std::int64_t, const nlohmann::json&)>& entry,
                 const std::function<void(std::int64_t, const std::string&)>& problem);

}  // namespace merlanto
