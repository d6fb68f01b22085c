#include "store/batch_append.h"

#include "base/program_end.h"
#include "store/error_numbers.h"
#include "store/history_log.h"

namespace merlanto {

BatchAppend::BatchAppend(RecordFile& file)
    : file_(file), lock_(file.fd_.get(), LockKind::exclusive, "write", file.fileName_) {
    file_.bufferLength_ = 0;
    checkHistoryOpens();
    file_.undoUnfinishedImport(lock_.held());
    // Taken under the lock: another counter may have appended since the open.
    note_ = importNoteFor(file_.fd_.get(), file_.fileName_,
                          static_cast<std::int64_t>(file_.recordSize_));
    end_ = note_.batchStart();
}

BatchAppend::~BatchAppend() {
    if (finished_ || !noteWritten_) return;
    try {
        merlanto::undoUnfinishedImport(file_.fd_.get(), file_.fileName_, true);
    } catch (const RuntimeError&) {
        // The batch's own failure is the one being reported. What could not be undone now
        // stays hidden behind the note, and the next write to the file undoes it.
    }
    file_.position_ = note_.batchStart();
}

std::int64_t BatchAppend::firstRecord() const {
    return note_.batchStart() / static_cast<std::int64_t>(file_.recordSize_);
}

void BatchAppend::write(std::span<const std::uint8_t> records) {
    if (records.empty() || records.size() % file_.recordSize_ != 0) {
        file_.checkRecordSize(records.size());
    }
    if (!noteWritten_) {
        writeImportNote(file_.fileName_, note_);
        noteWritten_ = true;
    }
    if (const int failure = file_.writeBytesAt(end_, records); failure != 0) {
        stopWithSystemError(failure, "write", file_.fileName_);
    }
    end_ += static_cast<std::int64_t>(records.size());
}

void BatchAppend::finish() {
    if (noteWritten_) {
        if (const int failure = file_.flushToDisk(); failure != 0) {
            stopWithSystemError(failure, "write", file_.fileName_);
        }
        removeImportNote(file_.fileName_);
    }
    finished_ = true;
    file_.position_ = end_;
}

}  // namespace merlanto
