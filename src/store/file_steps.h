// The steps every command uses to touch the shop's files: make sure a file exists, append a
// record, scan the records in file order (rewriting the one just read if needed). A step opens
// its file and closes it again on every way out, so no file stays open between commands.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "store/history_log.h"
#include "store/record_file.h"
#include "store/records.h"

namespace merlanto {

inline constexpr std::string_view MOVIES_FILE = "nuevas.mto";
inline constexpr std::string_view GAMES_FILE = "juegos.mto";
inline constexpr std::string_view MEMBERS_FILE = "socios.mto";

// Opens the file to see that it is there and creates it empty when it is missing; closed
// again before returning. Only a missing file is created: any other failure to open is the
// I/O-error stop, so an existing file is never replaced.
void openOrCreate(std::string_view fileName, std::size_t recordSize);

// Start-up: openOrCreate for "juegos.mto", "nuevas.mto" and "socios.mto", in that order.
void ensureRecordFiles();

// Writes the record as the new last one: at the file's length in whole records, so a trailing
// fragment of a torn write is overwritten and the file is whole records long again.
template <class Record>
void appendRecord(std::string_view fileName, const Record& record) {
    RecordFile file = openRecordFile(fileName, Record::size);
    file.seekRecord(file.sizeInRecords());
    file.writeRecord(record);
    logNewRecord(fileName, file.recordPosition() - 1, record);
    file.close();
}

// Record k as the file holds it now; the position is left just after it.
template <class Record>
Record recordOnDisk(RecordFile& file, std::int64_t k) {
    Record record;
    file.seekRecord(k);
    file.readNext(record);
    return record;
}

// What a scan's action answers after each record: go on with the next one, or leave the scan.
enum class ScanStep { next, stop };

// The open file of a running scan, handed to its action with the record just read.
template <class Record>
class RecordScan {
  public:
    RecordScan(RecordFile& file, Record& buffer) : file_(file), buffer_(buffer) {}

    // Writes the buffer back over the record just read; all its bytes, so fields the command
    // did not touch go back as they were read.
    void rewriteInPlace() {
        const Record before = recordOnDisk<Record>(file_, recordNumber());
        file_.seekRecord(file_.recordPosition() - 1);
        file_.writeRecord(buffer_);
        logRewrite(file_.fileName(), recordNumber(), before, buffer_);
    }

    // Number (from 0) of the record just read.
    std::int64_t recordNumber() const { return file_.recordPosition() - 1; }

  private:
    RecordFile& file_;
    Record& buffer_;
};

using MovieScan = RecordScan<MovieRecord>;
using GameScan = RecordScan<GameRecord>;
using MemberScan = RecordScan<MemberRecord>;

// Reads the file from record 0 on, each record into buffer, and after each one calls
// action(RecordScan<Record>&), which answers ScanStep::next or ScanStep::stop. A trailing
// fragment shorter than a record is the end of the file. Returns how many records were read,
// so 0 means the file held none. The file is closed on every way out, an exception from the
// action included.
//
//   scanRecords(MOVIES_FILE, currentMovie, [&](MovieScan& scan) {
//       if (currentMovie.code != wanted) return ScanStep::next;
//       currentMovie.status.assign(MOVIE_RENTED);
//       scan.rewriteInPlace();
//       return ScanStep::stop;
//   });
template <class Record, class Action>
requires std::invocable < Action&, RecordScan<Record>
& > std::int64_t scanRecords(std::string_view fileName, Record& buffer, Action&& action) {
    static_assert(std::is_same_v<std::invoke_result_t<Action&, RecordScan<Record>&>, ScanStep>,
                  "a scan action answers ScanStep::next or ScanStep::stop");
    RecordFile file = openRecordFile(fileName, Record::size);
    RecordScan<Record> scan(file, buffer);
    std::int64_t recordsRead = 0;
    while (file.wholeRecordAhead()) {
        file.readNext(buffer);
        ++recordsRead;
        if (action(scan) == ScanStep::stop) break;
    }
    file.close();
    return recordsRead;
}

}  // namespace merlanto
