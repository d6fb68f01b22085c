// The import's way of appending many records as one: the file's exclusive lock held from the
// first record to the last, so the batch starts at the file's real end and stays in one piece
// while another counter's append waits, and a note beside the file (import_journal.h) so that
// a crash half-way leaves none of the batch once the file is next written. The history the
// batch's line goes to is opened by the importer before the batch (HistoryLog), so that a history
// that cannot be written stops it with the file untouched.
#pragma once

#include <cstdint>
#include <span>

#include "store/file_lock.h"
#include "store/import_journal.h"
#include "store/record_file.h"

namespace merlanto {

class BatchAppend {
  public:
    // Takes the lock (waiting for a running import or write) and puts back what an import that
    // died left.
    explicit BatchAppend(RecordFile& file);
    // A batch not finished is undone: the file is cut back to what it held before.
    ~BatchAppend();  // NOLINT(bugprone-exception-escape): see its definition
    BatchAppend(const BatchAppend&) = delete;
    BatchAppend& operator=(const BatchAppend&) = delete;

    // Number of the batch's first record: after the whole records the file holds now.
    std::int64_t firstRecord() const;

    // Writes whole records after those written so far; the first write leaves the note first.
    void write(std::span<const std::uint8_t> records);

    // Puts the whole batch on the disk and then removes the note: from here on it stays.
    void finish();

  private:
    RecordFile& file_;
    FileLock lock_;
    ImportNote note_;
    std::int64_t end_ = 0;
    bool noteWritten_ = false;
    bool finished_ = false;
};

}  // namespace merlanto
