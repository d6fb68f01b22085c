#include "store/batch_append.h"

#include "base/program_end.h"
#include "store/error_numbers.h"
#include "store/record_batch.h"

namespace merlanto {

BatchAppend::BatchAppend(RecordFile& file)
    : file_(file), lock_(file.fd_.get(), LockKind::exclusive, "write", file.fileName_) {
    file_.bufferLength_ = 0;
    file_.undoUnfinishedImport(lock_.held());
    // Taken under the lock: another counter may have appended since the open.
    note_ = importNoteFor(file_.fd_.get(), file_.fileName_,
                          static_cast<std::int64_t>(file_.recordSize_));
    end_ = note_.batchStart();
}

// The one exception the static checks see escaping is std::get's bad_variant_access, from the
// file steps that take a variant's alternative after they have checked it holds that one.
// NOLINTNEXTLINE(bugprone-exception-escape)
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

std::optional<std::int64_t> recordsAtEnd(std::string_view fileName, std::size_t recordSize,
                                         std::int64_t count, std::uint64_t digest) {
    std::optional<RecordFile> file = RecordFile::openForReadingIfPresent(fileName, recordSize);
    if (!file || count <= 0) return std::nullopt;
    const std::int64_t records = file->sizeInRecords();
    if (records < count) return std::nullopt;
    const std::int64_t first = records - count;
    file->seekRecord(first);
    RecordsDigest read;
    for (std::int64_t i = 0; i < count; ++i) {
        const std::span<const std::uint8_t> bytes = file->readNextIfWhole();
        if (bytes.empty()) return std::nullopt;
        read.add(bytes);
    }
    file->close();
    if (read.value() != digest) return std::nullopt;
    return first;
}

}  // namespace merlanto
