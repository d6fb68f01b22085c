// check --repair: what a crash can leave at a record file's end removed, under the file's
// exclusive lock so that no counter or import writes meanwhile, after a copy of the file as it
// was is kept beside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "store/record_file.h"

namespace merlanto {

struct RepairedEnd {
    // Bytes an import that died half-way had appended, now removed.
    std::int64_t unfinishedImportBytes = 0;
    // Bytes of a torn write after the last whole record, now removed.
    std::int64_t fragmentBytes = 0;

    bool changed() const { return unfinishedImportBytes > 0 || fragmentBytes > 0; }
};

// Copies the file to `copyName` (an older copy is replaced only once the new one is complete),
// then undoes an import that died and removes a trailing fragment, flushed. With nothing to
// remove, nothing is copied or changed.
RepairedEnd repairFileEnd(RecordFile& file, const std::string& copyName);

// repairFileEnd on the named file, opened for it and closed again.
RepairedEnd repairRecordFile(std::string_view fileName, std::size_t recordSize,
                             const std::string& copyName);

}  // namespace merlanto
