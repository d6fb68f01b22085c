/*
 * Compares a shop's folder with what the database holds for it and describes each difference in a
 * sentence. chainDifferences looks up the shop's id and history, then runs compareRecordFile for
 * each entry of recordFiles and compareHistory once, all adding to the same list. A mismatch in
 * presence or numbering ends the comparison of that file, because what follows could not be lined
 * up; differing contents or counts are noted and the comparison goes on.
 */
#include "chain/chain_checker.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <sstream>

namespace merlanto::test {

namespace {

namespace fs = std::filesystem;

std::string fileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The layout of a file of fixed-size records: the table that mirrors it, the size of one record,
// and where in the record its code lies and how wide it is.
struct RecordFileKind {
    const char* file;
    const char* table;
    std::size_t size;
    std::size_t codeOffset;
    std::size_t codeBytes;
};

constexpr std::array<RecordFileKind, 3> recordFiles = {{
    {"nuevas.mto", "merlanto.movies", 1431, 4, 4},
    {"juegos.mto", "merlanto.games", 221, 202, 2},
    {"socios.mto", "merlanto.members", 214, 210, 4},
}};

// Puts the code together from its lowest byte up and then restores the sign at its own width: the
// two bytes FE FF make 65534, which the 16-bit cast turns into -2.
std::int64_t littleEndianCode(std::string_view record, std::size_t offset, std::size_t bytes) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < bytes; ++i)
        value |= std::uint32_t{static_cast<unsigned char>(record[offset + i])} << (8 * i);
    if (bytes == 2) return static_cast<std::int16_t>(value);
    return static_cast<std::int32_t>(value);
}

void compareRecordFile(SqlSession& database, const std::string& shopId, const fs::path& folder,
                       const RecordFileKind& kind, std::vector<std::string>& differences) {
    const std::vector<SqlRow> published = database.query(
        "SELECT present, records FROM merlanto.record_files WHERE shop_id = $1 AND file = $2",
        {shopId, kind.file});
    const bool inFolder = fs::exists(folder / kind.file);
    // A missing row counts as absent, the same as a row whose `present` is false; PostgreSQL
    // writes a true boolean as "t".
    const bool inDatabase = !published.empty() && published[0][0] == "t";
    if (inFolder != inDatabase) {
        differences.push_back(std::string(kind.file) +
                              (inFolder ? " is in the folder only" : " is in the database only"));
        return;
    }
    if (!inFolder) return;
    const std::string bytes = fileBytes(folder / kind.file);
    // The division leaves out an unfinished record at the end: 2900 bytes of nuevas.mto are 2
    // whole records of 1431, and the last 38 bytes are not compared.
    const std::size_t whole = bytes.size() / kind.size;
    if (published[0][1] != std::to_string(whole)) {
        differences.push_back(std::string(kind.file) + ": the folder has " + std::to_string(whole) +
                              " records, the database says " + published[0][1].value_or("?"));
    }
    // The table name is joined into the text because a query parameter can stand only for a value;
    // it comes from the constant table above. The order by record number lets row i be compared
    // with record i.
    const std::vector<SqlRow> rows =
        database.query(std::string("SELECT record::text AS n, code::text AS c, bytes FROM ") +
                           kind.table + " WHERE shop_id = $1 ORDER BY record",
                       {shopId}, true);
    if (rows.size() != whole) {
        differences.push_back(std::string(kind.file) + ": the folder has " + std::to_string(whole) +
                              " records, the database holds " + std::to_string(rows.size()));
    }
    // Stops at the shorter side; the surplus on the other has been reported by the count above.
    for (std::size_t i = 0; i < std::min(whole, rows.size()); ++i) {
        const std::string_view record = std::string_view(bytes).substr(i * kind.size, kind.size);
        // Rows are numbered from 0 without gaps. With rows 0, 1 and 3, index 2 meets number 3, and
        // every later row would be compared with the wrong record.
        if (rows[i][0] != std::to_string(i)) {
            differences.push_back(std::string(kind.file) + ": row " + std::to_string(i) +
                                  " is numbered " + rows[i][0].value_or("?"));
            return;
        }
        if (*rows[i][2] != record) {
            differences.push_back(std::string(kind.file) + ": record " + std::to_string(i) +
                                  " differs");
        }
        // The code is read from the folder's bytes, not the row's, so a row with the right bytes
        // but a wrong code column is still noticed.
        const std::int64_t code = littleEndianCode(record, kind.codeOffset, kind.codeBytes);
        if (rows[i][1] != std::to_string(code)) {
            differences.push_back(std::string(kind.file) + ": record " + std::to_string(i) +
                                  " has code " + std::to_string(code) + ", its row " +
                                  rows[i][1].value_or("?"));
        }
    }
}

// Rebuilds the whole log from its rows and the stored tail, then compares it with the file as one
// string of bytes.
void compareHistory(SqlSession& database, const std::string& shopId, const std::string& history,
                    const fs::path& folder, std::vector<std::string>& differences) {
    const std::vector<SqlRow> state = database.query(
        "SELECT present, lines, encode(tail, 'hex') FROM merlanto.histories "
        "WHERE shop_id = $1 AND history = $2",
        {shopId, history});
    const fs::path file = folder / "merlanto.log";
    const bool inFolder = fs::exists(file);
    const bool inDatabase = !state.empty() && state[0][0] == "t";
    if (inFolder != inDatabase) {
        differences.push_back(std::string("merlanto.log is in the ") +
                              (inFolder ? "folder only" : "database only"));
        return;
    }
    if (!inFolder) return;
    const std::vector<SqlRow> lines = database.query(
        "SELECT line::text AS n, text, bytes FROM merlanto.history_lines "
        "WHERE shop_id = $1 AND history = $2 ORDER BY line",
        {shopId, history}, true);
    std::string published;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // History lines count from 1, unlike records, which count from 0.
        if (lines[i][0] != std::to_string(i + 1)) {
            differences.push_back("merlanto.log: line " + std::to_string(i + 1) + " is numbered " +
                                  lines[i][0].value_or("?"));
            return;
        }
        // A line is held either as text or, when that is null, as raw bytes. It is stored without
        // its newline, which is put back here.
        published += lines[i][1] ? *lines[i][1] : *lines[i][2];
        published += '\n';
    }
    if (state[0][1] != std::to_string(lines.size())) {
        differences.push_back("merlanto.log: the database says " + state[0][1].value_or("?") +
                              " lines and holds " + std::to_string(lines.size()));
    }
    // The tail is the unfinished last line and so gets no newline. A file "a\nb\nc" is matched by
    // the rows "a" and "b" and the tail 63, the hex of "c".
    published += fromHex(state[0][2].value_or(""));
    const std::string bytes = fileBytes(file);
    if (published != bytes) {
        // Finds the first differing byte, counted from 0; when one side is merely longer, this is
        // the length of the shorter.
        std::size_t at = 0;
        while (at < published.size() && at < bytes.size() && published[at] == bytes[at])
            ++at;
        differences.push_back("merlanto.log: the database's " + std::to_string(published.size()) +
                              " bytes and the folder's " + std::to_string(bytes.size()) +
                              " differ from byte " + std::to_string(at) + " on");
    }
}

}  // namespace

std::vector<std::string> chainDifferences(SqlSession& database, const std::string& shop,
                                          const fs::path& folder) {
    std::vector<std::string> differences;
    // to_regclass gives null for an unknown table where a plain SELECT would fail, so a database
    // nothing was published to yet is reported as a difference and not as an SQL error.
    if (database.value("SELECT to_regclass('merlanto.shops') IS NOT NULL") != "t") {
        return {"the database has no shop " + shop};
    }
    const std::vector<SqlRow> found =
        database.query("SELECT id, history FROM merlanto.shops WHERE name = $1", {shop});
    if (found.empty()) return {"the database has no shop " + shop};
    const std::string shopId = *found[0][0];
    for (const RecordFileKind& kind : recordFiles)
        compareRecordFile(database, shopId, folder, kind, differences);
    compareHistory(database, shopId, *found[0][1], folder, differences);
    return differences;
}

std::string listed(const std::vector<std::string>& differences) {
    std::string text;
    for (const std::string& difference : differences)
        text += difference + "\n";
    return text;
}

}  // namespace merlanto::test
