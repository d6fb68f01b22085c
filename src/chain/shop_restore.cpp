/*
 * Copies one shop's rows from the database into files of the current folder. restoreShop checks
 * the schema and the folder first, then reads inside one transaction: writeRecords makes the three
 * record files, and restoreShop itself makes the history. Both add their open files to one shared
 * list, which is committed only after the transaction has ended. Rows are read in order against a
 * running number and the totals against the stored counts, so a gap or a wrong total ends the
 * restore with a ChainRefusal.
 */
#include "chain/shop_restore.h"

#include <array>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "base/translation.h"
#include "chain/chain_refusal.h"
#include "chain/chain_schema.h"
#include "chain/database.h"
#include "chain/record_tables.h"
#include "chain/shop_identity.h"
#include "store/history_log.h"
#include "store/text_files.h"

namespace merlanto {

namespace {

// A view of the same memory, not a copy: it must be used while the bytes it was made from are
// still there.
std::string_view asText(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The files the database has, each written under a name of its own until the restore is whole.
using RestoredFiles = std::vector<std::unique_ptr<OutputFile>>;

// Returns the number of records written. A file with no row, or marked not present, gives 0 and is
// not made; one present with no records also gives 0, but is made empty.
template <class Record>
std::int64_t writeRecords(Database& database, std::int64_t shopId, RestoredFiles& files) {
    using Table = RecordTable<Record>;
    const SqlRows published = database.run(
        "SELECT present, records FROM merlanto.record_files WHERE shop_id = $1 AND file = $2",
        {shopId, Table::file});
    if (published.size() == 0 || !published.truth(0, 0)) return 0;
    const std::int64_t expected = published.integer(0, 1);
    // The list holds pointers, so this reference stays good when the list grows.
    OutputFile& file = *files.emplace_back(std::make_unique<OutputFile>(std::string(Table::file)));
    std::int64_t next = 0;
    // A table name cannot be a query parameter, so it is joined into the text from RecordTable;
    // the shop's id goes as $1.
    database.forEachRow(
        "SELECT record, bytes FROM " + std::string(Table::table) +
            " WHERE shop_id = $1 ORDER BY record",
        {shopId}, [&](const SqlRows& row) {
            const std::span<const std::uint8_t> bytes = row.bytes(0, 1);
            // Records are numbered from 0 without gaps. With rows 0, 1 and 3, the third finds next
            // at 2 and is refused as damage at record 2.
            if (row.integer(0, 0) != next || bytes.size() != Record::size) {
                throw ChainRefusal(filled(tr("the database's copy of {1} is damaged at record {2}"),
                                          {Table::file, std::to_string(next)}));
            }
            file.write(asText(bytes));
            ++next;
        });
    // Records missing from the end leave no gap for the row check to see: rows 0 to 3 of an
    // expected 5 end with next at 4.
    if (next != expected) {
        throw ChainRefusal(filled(tr("the database's copy of {1} has {2} of its {3} records"),
                                  {Table::file, std::to_string(next), std::to_string(expected)}));
    }
    return next;
}

}  // namespace

std::string shopFilesPresent() {
    constexpr std::array<std::string_view, 5> names = {MOVIES_FILE, GAMES_FILE, MEMBERS_FILE,
                                                       HISTORY_FILE, SHOP_IDENTITY_FILE};
    std::string present;
    for (const std::string_view name : names) {
        std::error_code error;
        // The link itself is looked at, not its target, so a link that points nowhere still counts
        // as a file present.
        const auto status = std::filesystem::symlink_status(name, error);
        if (std::filesystem::exists(status)) {
            if (!present.empty()) present += ", ";
            present += name;
        }
    }
    return present;
}

RestoreReport restoreShop(Database& database, const std::string& shop) {
    checkChainSchema(database);
    if (const std::string present = shopFilesPresent(); !present.empty()) {
        throw ChainRefusal(
            filled(tr("the folder already holds shop files ({1}): restore into an empty folder"),
                   {present}));
    }
    RestoreReport report;
    report.shop = shop;
    RestoredFiles files;
    {
        // One snapshot for all the files: a publication made meanwhile is in all of them or in
        // none.
        Transaction snapshot(database, "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
        const SqlRows found = database.run(
            "SELECT id, history, coalesce(date_trunc('second', published_at)::text, '') FROM "
            "merlanto.shops "
            "WHERE name = $1",
            {shop});
        if (found.size() == 0) {
            const SqlRows names = database.run(
                "SELECT coalesce(string_agg(name, ', ' ORDER BY name), '') FROM merlanto.shops");
            throw ChainRefusal(filled(tr("{1} has no shop named {2} (it has: {3})"),
                                      {database.where(), shop, names.text(0, 0)}));
        }
        const std::int64_t shopId = found.integer(0, 0);
        const std::int64_t history = found.integer(0, 1);
        report.publishedAt = found.text(0, 2);
        report.movies = writeRecords<MovieRecord>(database, shopId, files);
        report.games = writeRecords<GameRecord>(database, shopId, files);
        report.members = writeRecords<MemberRecord>(database, shopId, files);

        // A shop can have rows under other history numbers; only the one its shops row names is
        // restored.
        const SqlRows lines = database.run(
            "SELECT present, lines, tail FROM merlanto.histories WHERE shop_id = $1 AND "
            "history = $2",
            {shopId, history});
        if (lines.size() > 0 && lines.truth(0, 0)) {
            report.historyPresent = true;
            OutputFile& file =
                *files.emplace_back(std::make_unique<OutputFile>(std::string(HISTORY_FILE)));
            // Lines count from 1, unlike records, hence the next - 1 for the total.
            std::int64_t next = 1;
            database.forEachRow(
                "SELECT line, text, bytes FROM merlanto.history_lines WHERE shop_id = $1 AND "
                "history = $2 ORDER BY line",
                {shopId, history}, [&](const SqlRows& row) {
                    if (row.integer(0, 0) != next) {
                        throw ChainRefusal(
                            filled(tr("the database's copy of {1} is damaged at line {2}"),
                                   {HISTORY_FILE, std::to_string(next)}));
                    }
                    // A line whose text is null is taken from its bytes column instead.
                    file.write(row.isNull(0, 1) ? row.text(0, 2) : row.text(0, 1));
                    file.write("\n");
                    ++next;
                });
            report.historyLines = next - 1;
            if (report.historyLines != lines.integer(0, 1)) {
                throw ChainRefusal(filled(tr("the database's copy of {1} has {2} of its {3} lines"),
                                          {HISTORY_FILE, std::to_string(report.historyLines),
                                           std::to_string(lines.integer(0, 1))}));
            }
            // The tail follows the last line with no line end added: lines "a" and "b" with tail
            // "c" give "a\nb\nc".
            file.write(asText(lines.bytes(0, 2)));
        }
        snapshot.commit();
    }
    // Only now does any file take its name.
    for (const std::unique_ptr<OutputFile>& file : files)
        file->commit();
    return report;
}

}  // namespace merlanto
