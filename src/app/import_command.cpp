// merlanto import: new records from a CSV file with the export's columns. Every row is checked
// before anything is written; only a file without a single problem is appended, in one batch,
// through the counter's own record file.
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/subcommands.h"
#include "store/csv_reader.h"
#include "store/error_numbers.h"
#include "store/history_log.h"
#include "store/record_batch.h"
#include "store/record_fields.h"
#include "store/record_kinds.h"
#include "store/text_files.h"

namespace merlanto {

namespace {

// What each column of the file holds: the name of a record field.
struct Header {
    std::vector<std::string> columns;
};

class ImportReport {
  public:
    explicit ImportReport(std::string file) : file_(std::move(file)) {}

    void problem(std::int64_t line, const std::string& why) {
        std::cerr << file_ << ":" << line << ": " << why << "\n";
        ++problems_;
    }
    void column(std::int64_t line, std::string_view name, const std::string& why) {
        problem(line, "column " + std::string(name) + ": " + why);
    }
    int problems() const { return problems_; }

  private:
    std::string file_;
    int problems_ = 0;
};

template <class Record>
std::optional<Header> readHeader(CsvReader& reader, ImportReport& report) {
    std::optional<CsvRow> row = reader.next();
    if (!row) {
        report.problem(1, "the file is empty; its first row must name the columns");
        return std::nullopt;
    }
    if (!row->problem.empty()) {
        report.problem(row->line, row->problem);
        return std::nullopt;
    }
    const std::vector<Column> known = columnsOf<Record>();
    std::string expected;
    for (const Column& column : known) {
        if (!expected.empty()) expected += ",";
        expected += column.name;
    }
    Header header;
    bool good = true;
    for (const std::string& name : row->cells) {
        bool isKnown = false;
        for (const Column& column : known)
            isKnown = isKnown || column.name == name;
        bool repeated = false;
        for (const std::string& earlier : header.columns)
            repeated = repeated || earlier == name;
        if (!isKnown) {
            report.column(row->line, name,
                          "not a column of " + std::string(RecordKind<Record>::name) +
                              " (the columns are " + expected + ")");
            good = false;
        } else if (repeated) {
            report.column(row->line, name, "named twice");
            good = false;
        }
        header.columns.push_back(name);
    }
    for (const Column& column : known) {
        if (!column.required) continue;
        bool present = false;
        for (const std::string& name : header.columns)
            present = present || name == column.name;
        if (!present) {
            report.column(row->line, column.name, "missing, and every record needs one");
            good = false;
        }
    }
    if (!good) return std::nullopt;
    return header;
}

// The record of one data row, starting from a new entry; each problem is reported.
template <class Record>
bool rowToRecord(const CsvRow& row, const Header& header, ImportReport& report, Record& record) {
    if (!row.problem.empty()) {
        report.problem(row.line, row.problem);
        return false;
    }
    if (row.cells.size() != header.columns.size()) {
        report.problem(row.line, std::to_string(row.cells.size()) +
                                     " fields where the header has " +
                                     std::to_string(header.columns.size()));
        return false;
    }
    record = newEntry<Record>();
    bool good = true;
    for (std::size_t i = 0; i < row.cells.size(); ++i) {
        const std::string why = setField(record, header.columns[i], row.cells[i]);
        if (!why.empty()) {
            report.column(row.line, header.columns[i], why);
            good = false;
        }
    }
    return good;
}

CsvReader readerOf(InputFile& input) {
    return CsvReader(
        [&input](char* buffer, std::size_t capacity) { return input.read(buffer, capacity); });
}

template <class Record>
int importKind(const std::string& csvFile) {
    InputFile input(csvFile);
    ImportReport report(csvFile);

    // First every row is checked; nothing is written while one problem remains.
    {
        CsvReader reader = readerOf(input);
        if (const std::optional<Header> header = readHeader<Record>(reader, report)) {
            Record record{};
            while (const std::optional<CsvRow> row = reader.next()) {
                rowToRecord(*row, *header, report, record);
            }
        }
    }
    if (report.problems() > 0) {
        std::cerr << csvFile << ": " << report.problems()
                  << (report.problems() == 1 ? " problem" : " problems")
                  << "; nothing was imported\n";
        return 1;
    }

    input.rewind();
    CsvReader reader = readerOf(input);
    const std::optional<Header> header = readHeader<Record>(reader, report);
    if (!header) return 1;
    const std::string_view fileName = RecordKind<Record>::fileName;
    openOrCreate(fileName, Record::size);
    const AppendedBatch batch = appendBatch<Record>(fileName, [&](Record& record) {
        const std::optional<CsvRow> row = reader.next();
        if (!row) return false;
        // The file was checked a moment ago; a row that fails now was changed since, and the
        // whole batch is given up.
        if (!rowToRecord(*row, *header, report, record)) {
            throw RuntimeError{error_number::generalFailure, "read " + csvFile};
        }
        return true;
    });
    if (batch.records > 0) logImport(fileName, batch.firstRecord, batch.records, csvFile);
    std::cout << fileName << ": " << batch.records << " records appended";
    if (batch.records > 0) {
        std::cout << " (records " << batch.firstRecord << " to "
                  << batch.firstRecord + batch.records - 1 << ")";
    }
    std::cout << "\n";
    return 0;
}

}  // namespace

int runImport(const ImportRequest& request) {
    if (request.kind == "movies") return importKind<MovieRecord>(request.csvFile);
    if (request.kind == "games") return importKind<GameRecord>(request.csvFile);
    return importKind<MemberRecord>(request.csvFile);
}

}  // namespace merlanto
