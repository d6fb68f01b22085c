// The steps every command uses to touch the shop's files: make sure a file exists, append a
// record, scan the records in file order (rewriting the one just read if needed), empty a file.
// A step opens its file and closes it again on every way out, so no file stays open between
// commands. Another counter may work on the same files meanwhile: an append goes after whatever
// is there at that moment, and a rewrite writes nothing over a record changed since it was read.
// A step's `watcher` is how it waits for a record lock another counter or an import holds
// (file_lock.h): the counter passes its own; nullptr, as on the command line, blocks.
#pragma once

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>

#include "store/file_lock.h"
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

// Whether the disk under the three files takes record locks. Without them the program works
// as before, but two counters on one folder can undo each other's work.
bool recordLocksWork(LockWatcher* watcher = nullptr);

// Removes every record of the file at once, keeping the file and its permissions; a missing
// file is created empty. False when the system does not let this user change the file (it is
// read-only to them, or on a write-protected disk): then nothing changed.
bool emptyRecordFile(std::string_view fileName, std::size_t recordSize,
                     LockWatcher* watcher = nullptr);

// Writes the record as the new last one: after the whole records the file holds at that moment,
// so a trailing fragment of a torn write is overwritten and the file is whole records long
// again. A write that fails part-way leaves nothing of the record behind.
template <class Record>
void appendRecord(std::string_view fileName, const Record& record, LockWatcher* watcher = nullptr) {
    RecordFile file = openRecordFile(fileName, Record::size);
    file.watchLockWaits(watcher);
    HistoryLog history;
    file.append(record);
    logNewRecord(history, fileName, file.recordPosition() - 1, record);
    file.close();
}

// What a scan's action answers after each record: go on with the next one, or leave the scan.
enum class ScanStep { next, stop };

// The open file of a running scan, handed to its action with the record just read.
template <class Record>
class RecordScan {
  public:
    RecordScan(RecordFile& file, Record& buffer) : file_(file), buffer_(buffer) {}

    // Writes the buffer back over the record just read; all its bytes, so fields the command
    // did not touch go back as they were read. Unless another counter has changed that record
    // since it was read and shown: then nothing is written, the buffer holds the record as it
    // was read again, as after a decline, and the answer is false.
    [[nodiscard]] bool rewriteInPlace() {
        HistoryLog history;
        if (!file_.rewriteIfUnchanged(recordNumber(), asRead_, buffer_.encode())) {
            buffer_.decode(asRead_);
            return false;
        }
        Record before;
        before.decode(asRead_);
        logRewrite(history, file_.fileName(), recordNumber(), before, buffer_);
        return true;
    }

    // Number (from 0) of the record just read.
    std::int64_t recordNumber() const { return file_.recordPosition() - 1; }

    // The scan's own step: the record just read, kept as read and decoded into the buffer.
    void take(std::span<const std::uint8_t> bytes) {
        std::copy(bytes.begin(), bytes.end(), asRead_.begin());
        buffer_.decode(asRead_);
    }

  private:
    RecordFile& file_;
    Record& buffer_;
    typename Record::Bytes asRead_{};
};

using MovieScan = RecordScan<MovieRecord>;
using GameScan = RecordScan<GameRecord>;
using MemberScan = RecordScan<MemberRecord>;

// Reads the file from record 0 on, each record into buffer, its locks waiting through `watcher`,
// and after each one calls action(RecordScan<Record>&), which answers ScanStep::next or
// ScanStep::stop. A trailing
// fragment shorter than a record is the end of the file. Records another counter appends
// during the scan may be seen or not, but never half of one. Returns how many records were
// read, so 0 means the file held none. The file is closed on every way out, an exception from
// the action included.
//
//   scanRecords(MOVIES_FILE, movie, watcher, [&](MovieScan& scan) {
//       if (movie.code != wanted) return ScanStep::next;
//       movie.status.assign(MOVIE_RENTED);
//       written = scan.rewriteInPlace();  // false: changed at another counter, nothing written
//       return ScanStep::stop;
//   });
template <class Action, class Record>
concept ScanAction = requires(Action& action, RecordScan<Record>& scan) {
    { action(scan) } -> std::same_as<ScanStep>;
};

template <class Record, ScanAction<Record> Action>
std::int64_t scanRecords(std::string_view fileName, Record& buffer, LockWatcher* watcher,
                         Action&& action) {
    RecordFile file = openRecordFile(fileName, Record::size);
    file.watchLockWaits(watcher);
    RecordScan<Record> scan(file, buffer);
    std::int64_t recordsRead = 0;
    for (;;) {
        const std::span<const std::uint8_t> record = file.readNextIfWhole();
        if (record.empty()) break;
        scan.take(record);
        ++recordsRead;
        if (action(scan) == ScanStep::stop) break;
    }
    file.close();
    return recordsRead;
}

// The same, its locks blocking while another holds them.
template <class Record, ScanAction<Record> Action>
std::int64_t scanRecords(std::string_view fileName, Record& buffer, Action&& action) {
    return scanRecords(fileName, buffer, nullptr, std::forward<Action>(action));
}

// As scanRecords, for a scan that acts only on records with one key: `wanted(bytes)` looks at a
// record's bytes before anything is decoded, and the action runs (with the record decoded into
// buffer, as scanRecords has it) only for those it answers true for. The buffer ends as after
// scanRecords: it holds the last record read, whether that one was wanted or not. Its lock waits
// go to `watcher`, as scanRecords' do.
//
//   scanRecordsWhere(MOVIES_FILE, movie, &counter.lockWaits, movieCodeIs(code), [&](MovieScan&)
//   {...});
template <class Record, class Wanted, ScanAction<Record> Action>
std::int64_t scanRecordsWhere(std::string_view fileName, Record& buffer, LockWatcher* watcher,
                              Wanted&& wanted, Action&& action) {
    RecordFile file = openRecordFile(fileName, Record::size);
    file.watchLockWaits(watcher);
    RecordScan<Record> scan(file, buffer);
    std::int64_t recordsRead = 0;
    // The last record read when it was passed over undecoded. Its bytes live in the file's read
    // block, so it is decoded before the next read of a block replaces them.
    std::span<const std::uint8_t> passedOver;
    for (;;) {
        if (!passedOver.empty() && !file.nextRecordBuffered()) {
            buffer.decode(passedOver.template first<Record::size>());
            passedOver = {};
        }
        const std::span<const std::uint8_t> record = file.readNextIfWhole();
        if (record.empty()) break;
        ++recordsRead;
        if (!wanted(record.template first<Record::size>())) {
            passedOver = record;
            continue;
        }
        passedOver = {};
        scan.take(record);
        if (action(scan) == ScanStep::stop) break;
    }
    if (!passedOver.empty()) buffer.decode(passedOver.template first<Record::size>());
    file.close();
    return recordsRead;
}

// The same, its locks blocking while another holds them.
template <class Record, class Wanted, ScanAction<Record> Action>
std::int64_t scanRecordsWhere(std::string_view fileName, Record& buffer, Wanted&& wanted,
                              Action&& action) {
    return scanRecordsWhere(fileName, buffer, nullptr, std::forward<Wanted>(wanted),
                            std::forward<Action>(action));
}

// The key test of a movie lookup by code (see scanRecordsWhere).
inline auto movieCodeIs(std::int32_t code) {
    return [code](std::span<const std::uint8_t, MovieRecord::size> bytes) {
        return MovieRecord::codeIn(bytes) == code;
    };
}

}  // namespace merlanto
