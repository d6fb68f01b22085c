// The check that the database holds exactly a shop's folder: for each record file whether the
// folder has it, every whole record's bytes in order (and each record's code as its row's field),
// and the history line by line with its numbers, its unfinished last line included. It reads the
// folder's files and the database on its own (sql_session.h), not through the program.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "chain/sql_session.h"

namespace merlanto::test {

// Empty when the database's copy of `shop` equals the folder; otherwise each difference.
std::vector<std::string> chainDifferences(SqlSession& database, const std::string& shop,
                                          const std::filesystem::path& folder);

// The differences one a line, for a failed expectation's message.
std::string listed(const std::vector<std::string>& differences);

}  // namespace merlanto::test
