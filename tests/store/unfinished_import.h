// What an import killed half-way leaves, built by hand for the store tests: its note beside the
// file, and part of its batch written after the whole records.
#pragma once

#include <string>

#include "support/record_fixtures.h"

namespace merlanto::test {

// The note an import would write before its batch, then `batchBytes` at the batch's start.
void leaveUnfinishedImport(const std::string& fileName, std::size_t recordSize,
                           const Bytes& batchBytes);

}  // namespace merlanto::test
