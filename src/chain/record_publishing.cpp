/*
 * Brings the rows of one record file in line with the file on disk while sending few of its
 * records again. A first pass digests the file block by block and notes the blocks that differ
 * from the digests saved last time; a second reads those blocks again and compares them with the
 * rows, and the records after them are streamed in by COPY. Rows past the file's end are then
 * deleted, and the new count and digests are saved for the next run. Everything runs on one
 * connection, so a COPY must be finished before another command is given.
 */
#include "chain/record_publishing.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "base/translation.h"
#include "chain/copy_rows.h"
#include "chain/database.h"
#include "chain/record_tables.h"
#include "store/record_file.h"

namespace merlanto {

namespace {

// Changed records are sent in batches of this many, so that a file that changed all over costs
// the memory of one batch.
constexpr std::size_t changedRecordsPerBatch = 1024;

// Only builds the exception; the caller throws it, and ShopPublisher::publish catches it to start
// the publication again.
ShopChangedWhileRead shortenedWhileRead(std::string_view fileName) {
    return ShopChangedWhileRead(
        filled(tr("{1} became shorter while it was published"), {fileName}));
}

// "{1,5,9}": record numbers as a bigint[] parameter.
std::string numberArray(const std::vector<std::int64_t>& numbers) {
    std::string text = "{";
    for (const std::int64_t number : numbers) {
        // A size of 1 means that only the brace is there, so the first number gets no comma; an
        // empty list gives "{}".
        if (text.size() > 1) text += ',';
        text += std::to_string(number);
    }
    return text + "}";
}

// Records that changed, waiting to go to the database together.
template <class Record>
class ChangedRecords {
  public:
    // Holds a reference to the database, which must outlive this object. Nothing is sent on
    // destruction, so the user must call send() after the last add() or the last batch is lost.
    ChangedRecords(Database& database, std::int64_t shopId, std::int64_t publication)
        : database_(database), shopId_(shopId), publication_(publication) {}

    // Copies the bytes, so the caller may read its next record at once. They must be exactly
    // Record::size long, because send() finds record i by its offset alone.
    void add(std::int64_t number, std::span<const std::uint8_t> bytes) {
        numbers_.push_back(number);
        bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
        if (numbers_.size() >= changedRecordsPerBatch) send();
    }

    // The rows as they were are replaced by the records as they are.
    void send() {
        if (numbers_.empty()) return;
        const std::string table(RecordTable<Record>::table);
        // COPY can only insert, so the old rows must go first. A number with no row yet, from a
        // last block that has grown, simply deletes nothing.
        database_.run("DELETE FROM " + table + " WHERE shop_id = $1 AND record = ANY($2::bigint[])",
                      {shopId_, numberArray(numbers_)});
        CopyRows rows(database_, RecordTable<Record>::copy);
        for (std::size_t i = 0; i < numbers_.size(); ++i) {
            // The records lie end to end in bytes_, so the third of the batch (i = 2) starts at 2
            // * Record::size.
            const std::span<const std::uint8_t> record(bytes_.data() + i * Record::size,
                                                       Record::size);
            putRecordRow<Record>(rows, shopId_, numbers_[i], publication_, record);
        }
        rows.finish();
        // Counted only once finish() has returned, so sent() leaves out whatever is still waiting
        // in the batch.
        sent_ += static_cast<std::int64_t>(numbers_.size());
        numbers_.clear();
        bytes_.clear();
    }

    std::int64_t sent() const { return sent_; }

  private:
    Database& database_;
    std::int64_t shopId_;
    std::int64_t publication_;
    std::vector<std::int64_t> numbers_;
    std::vector<std::uint8_t> bytes_;
    std::int64_t sent_ = 0;
};

// The blocks whose digests differ from the published ones, and the file's whole records now.
struct FileComparison {
    std::vector<std::int64_t> changedBlocks;
    std::int64_t records = 0;
};

// Reads the file from its start to its last whole record, even when nothing has changed. Only one
// record is looked at at a time; what is kept is the list of block numbers.
template <class Record>
FileComparison compareBlocks(RecordFile& file, const BlockDigests& published) {
    FileComparison comparison;
    Digester digester;
    for (;;) {
        const std::span<const std::uint8_t> record = file.readNextIfWhole();
        if (record.empty()) break;
        digester.add(record);
        ++comparison.records;
        if (comparison.records % recordsPerBlock == 0) {
            // The count has already passed the block's last record, hence the minus one: when the
            // count reaches recordsPerBlock the first time, the block is 1 - 1 = 0.
            const std::int64_t block = comparison.records / recordsPerBlock - 1;
            if (!published.matches(block, digester.take()))
                comparison.changedBlocks.push_back(block);
        }
    }
    // A last block that is not full has a digest too, over the records it has. If it has grown
    // since, the digest covers more records and the block shows up as changed.
    if (comparison.records % recordsPerBlock != 0) {
        const std::int64_t block = comparison.records / recordsPerBlock;
        if (!published.matches(block, digester.take())) comparison.changedBlocks.push_back(block);
    }
    return comparison;
}

// The published bytes of records first .. end - 1.
std::vector<std::vector<std::uint8_t>> publishedRecords(Database& database, std::string_view table,
                                                        std::int64_t shopId, std::int64_t first,
                                                        std::int64_t end) {
    const SqlRows rows =
        database.run("SELECT record, bytes FROM " + std::string(table) +
                         " WHERE shop_id = $1 AND record >= $2 AND record < $3 ORDER BY record",
                     {shopId, first, end});
    // One place for each number asked for. A number without a row keeps an empty entry, which
    // equals no record, so the caller sends that record again.
    std::vector<std::vector<std::uint8_t>> records(static_cast<std::size_t>(end - first));
    for (int row = 0; row < rows.size(); ++row) {
        const std::int64_t number = rows.integer(row, 0);
        // Keeps the index below inside the vector.
        if (number < first || number >= end) continue;
        const std::span<const std::uint8_t> bytes = rows.bytes(row, 1);
        records[static_cast<std::size_t>(number - first)].assign(bytes.begin(), bytes.end());
    }
    return records;
}

// Inserts the file's row or overwrites it. A missing file is also saved, as not present with 0
// records, so that the next run can tell a known absence from a file never seen.
void savePublishedFile(Database& database, std::int64_t shopId, std::string_view fileName,
                       bool present, std::int64_t records, const BlockDigests& digests) {
    database.run(
        "INSERT INTO merlanto.record_files (shop_id, file, present, records, digests) "
        "VALUES ($1, $2, $3, $4, $5) ON CONFLICT (shop_id, file) DO UPDATE SET "
        "present = EXCLUDED.present, records = EXCLUDED.records, digests = EXCLUDED.digests",
        {shopId, fileName, present, records, SqlValue::bytes(digests.bytes())});
}

}  // namespace

PublishedFile publishedFile(Database& database, std::int64_t shopId, std::string_view fileName) {
    const SqlRows rows = database.run(
        "SELECT present, records, digests FROM merlanto.record_files "
        "WHERE shop_id = $1 AND file = $2",
        {shopId, fileName});
    PublishedFile file;
    // With no row, known stays false and the count 0, so publishRecordFile sends the whole file
    // and reports its presence as changed.
    if (rows.size() == 0) return file;
    file.known = true;
    file.present = rows.truth(0, 0);
    file.records = rows.integer(0, 1);
    file.digests = BlockDigests(rows.bytes(0, 2));
    // Digests that do not cover the records are not trusted: every record is compared.
    if (file.digests.blocks() != blocksFor(file.records)) file.digests = BlockDigests();
    return file;
}

// Writes inside the caller's transaction and does not commit. `before` must be what publishedFile
// returned for this same file and shop, since the rows to compare, keep and delete are worked out
// from its count and digests.
template <class Record>
FilePublication publishRecordFile(Database& database, std::int64_t shopId, std::int64_t publication,
                                  const PublishedFile& before) {
    using Table = RecordTable<Record>;
    const std::string table(Table::table);
    FilePublication outcome;
    std::optional<RecordFile> opened =
        RecordFile::openForReadingIfPresent(Table::file, Record::size);
    if (!opened) {
        // The absence is already recorded, so the outcome stays unchanged and nothing is written.
        if (before.known && !before.present) return outcome;
        if (before.records > 0) {
            database.run("DELETE FROM " + table + " WHERE shop_id = $1", {shopId});
        }
        outcome.removed = before.records;
        outcome.presenceChanged = true;
        savePublishedFile(database, shopId, Table::file, false, 0, BlockDigests());
        return outcome;
    }
    RecordFile& file = *opened;
    outcome.presenceChanged = !before.known || !before.present;

    // The records already published, unless so much changed that sending the file again is
    // quicker than comparing it.
    std::int64_t kept = before.records;
    BlockDigests digests = before.digests;
    FileComparison comparison;
    if (kept > 0) {
        comparison = compareBlocks<Record>(file, before.digests);
        const auto changed = static_cast<std::int64_t>(comparison.changedBlocks.size());
        // More than half of the blocks changed means sending everything again, with 8 as the least
        // number to halve: of 20 published blocks, 11 changed are enough (22 > 20) and 10 are not;
        // of 3, it takes 5, counting blocks that are new. Digests that publishedFile emptied
        // differ in number from the blocks and lead here too.
        if (changed * 2 > std::max<std::int64_t>(blocksFor(kept), 8) ||
            before.digests.blocks() != blocksFor(kept)) {
            database.run("DELETE FROM " + table + " WHERE shop_id = $1", {shopId});
            // Worked out before kept and comparison are reset below. With kept at 0 the deletion
            // near the end finds nothing to do, so these records are not counted twice.
            outcome.removed = std::max<std::int64_t>(0, kept - comparison.records);
            kept = 0;
            digests = BlockDigests();
            comparison = FileComparison();
        }
    }

    // The blocks compared: each changed one read again, record by record against the rows.
    ChangedRecords<Record> changedRecords(database, shopId, publication);
    // Blocks that both the rows and the file have. If a block held 100 records, 250 published and
    // 420 now would give min(3, 5) = 3: block 2 is compared, its records 250 to 299 have no rows
    // and are added as changed, and streaming starts at 300.
    const std::int64_t comparedBlocks = std::min(blocksFor(kept), blocksFor(comparison.records));
    for (const std::int64_t block : comparison.changedBlocks) {
        // The block numbers were added in rising order, so the rest of the list also lies past the
        // compared blocks and is left to the streaming.
        if (block >= comparedBlocks) break;
        const std::int64_t first = block * recordsPerBlock;
        const std::int64_t end = std::min(first + recordsPerBlock, comparison.records);
        const std::vector<std::vector<std::uint8_t>> published = publishedRecords(
            database, table, shopId, first, std::min(first + recordsPerBlock, kept));
        file.seekRecord(first);
        Digester digester;
        for (std::int64_t number = first; number < end; ++number) {
            const std::span<const std::uint8_t> record = file.readNextIfWhole();
            // The first pass counted this record, so the file has shrunk since. Going on would mix
            // two states of the file.
            if (record.empty()) throw shortenedWhileRead(Table::file);
            digester.add(record);
            const auto index = static_cast<std::size_t>(number - first);
            if (index >= published.size() || !std::ranges::equal(published[index], record)) {
                changedRecords.add(number, record);
            }
        }
        // The digest comes from this second reading, not from the first pass, because the file may
        // have changed in between and the digest must describe the records that were compared with
        // the rows.
        digests.set(block, digester.take());
    }
    // Sends the last, partly filled batch. It must come before the streaming, which keeps a COPY
    // of its own open on the same connection.
    changedRecords.send();
    outcome.written = changedRecords.sent();

    // The records after the compared blocks, streamed straight to the database.
    const std::int64_t firstNew = comparedBlocks * recordsPerBlock;
    std::int64_t records = firstNew;
    const bool toTheEnd = kept == 0;
    // After a comparison, streaming stops at the count the first pass found, and records added
    // since wait for the next publication. With nothing kept there is no such count to respect,
    // and -1 is only a filler.
    const std::int64_t lastNew = toTheEnd ? -1 : comparison.records;
    if (toTheEnd || firstNew < lastNew) {
        file.seekRecord(firstNew);
        std::optional<CopyRows> rows;
        Digester digester;
        for (;;) {
            if (!toTheEnd && records == lastNew) break;
            const std::span<const std::uint8_t> record = file.readNextIfWhole();
            if (record.empty()) {
                if (!toTheEnd) throw shortenedWhileRead(Table::file);
                break;
            }
            // The COPY is opened at the first record, so an empty file starts none.
            if (!rows) rows.emplace(database, Table::copy);
            putRecordRow<Record>(*rows, shopId, records, publication, record);
            digester.add(record);
            ++records;
            if (records % recordsPerBlock == 0)
                digests.set(records / recordsPerBlock - 1, digester.take());
        }
        if (records % recordsPerBlock != 0) digests.set(records / recordsPerBlock, digester.take());
        if (rows) {
            rows->finish();
            outcome.written += rows->rows();
        }
    } else {
        // Nothing to stream: the file ends within the compared blocks, and firstNew may lie past
        // its end. In blocks of 100, a file of 250 records has firstNew at 300, but its count is
        // 250.
        records = comparison.records;
    }

    // Records the file no longer has.
    if (records < kept) {
        database.run("DELETE FROM " + table + " WHERE shop_id = $1 AND record >= $2",
                     {shopId, records});
        outcome.removed += kept - records;
    }
    // Drops the digests of blocks the file no longer has. publishedFile discards the digests when
    // their number does not fit the count, which would have the whole file sent again.
    digests.keepBlocks(blocksFor(records));

    const RecordFile::Tail tail = file.tail();
    outcome.fragmentBytes = tail.fragmentBytes;
    outcome.unfinishedImportBytes = tail.unfinishedImportBytes;
    file.close();
    if (outcome.changed()) {
        savePublishedFile(database, shopId, Table::file, true, records, digests);
    }
    return outcome;
}

// The template's body is in this source file, so each record type that other files publish needs
// an instantiation here, besides its RecordTable.
template FilePublication publishRecordFile<MovieRecord>(Database&, std::int64_t, std::int64_t,
                                                        const PublishedFile&);
template FilePublication publishRecordFile<GameRecord>(Database&, std::int64_t, std::int64_t,
                                                       const PublishedFile&);
template FilePublication publishRecordFile<MemberRecord>(Database&, std::int64_t, std::int64_t,
                                                         const PublishedFile&);

}  // namespace merlanto
