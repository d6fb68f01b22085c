// merlanto import: new records from a CSV file with the export's columns. Every row is checked
// before anything is written; only a file without a single problem is appended, in one batch,
// through the counter's own record file, and the history names the codes it brought in.
#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "app/failure_text.h"
#include "app/subcommand.h"
#include "base/translation.h"
#include "reading/history_events.h"
#include "store/code_runs.h"
#include "store/cp437_text.h"
#include "store/csv_reader.h"
#include "store/csv_writer.h"
#include "store/error_numbers.h"
#include "store/history_log.h"
#include "store/record_batch.h"
#include "store/record_fields.h"
#include "store/record_kinds.h"
#include "store/text_files.h"

namespace merlanto {

namespace {

enum class ImportKind { movies, games, members };
constexpr std::array<Named<ImportKind>, 3> importKinds = {{{ImportKind::movies, "movies"},
                                                           {ImportKind::games, "games"},
                                                           {ImportKind::members, "members"}}};

struct ImportRequest {
    ImportKind kind = ImportKind::movies;
    std::string csvFile;  // "-" for the standard input
};

// The file's columns by name, and for each record field the column that holds it (-1: none).
struct Header {
    std::vector<std::string> names;
    std::vector<int> cellOfField;
};

class ImportReport {
  public:
    ImportReport(std::string file, CommandOutput& out) : file_(std::move(file)), out_(out) {}

    void problem(std::int64_t line, const std::string& why) {
        out_.problem(file_ + ":" + std::to_string(line) + ": " + why);
        ++problems_;
    }
    void column(std::int64_t line, std::string_view name, const std::string& why) {
        problem(line, filled(tr("column {1}: {2}"), {name, why}));
    }
    // A cell or a column name that is not UTF-8: the whole file is likely in another encoding.
    void notUtf8() { notUtf8_ = true; }

    // Tells how many problems there were; true when there were none.
    bool sound() {
        if (problems_ == 0) return true;
        out_.problem(counted(problems_, "{2}: {1} problem; nothing was imported",
                             "{2}: {1} problems; nothing was imported", {file_}));
        if (notUtf8_) {
            out_.problem(filled(tr("{1}: the file is not UTF-8; save it as UTF-8 (in a "
                                   "spreadsheet: CSV UTF-8) and import it again"),
                                {file_}));
        }
        return false;
    }

  private:
    std::string file_;
    CommandOutput& out_;
    int problems_ = 0;
    bool notUtf8_ = false;
};

template <class Record>
std::optional<Header> readHeader(CsvReader& reader, ImportReport& report) {
    CsvRow row;
    if (!reader.next(row)) {
        report.problem(1, tr("the file is empty; its first row must name the columns"));
        return std::nullopt;
    }
    if (!row.problem.empty()) {
        report.problem(row.line, row.problem);
        return std::nullopt;
    }
    const std::vector<Column> known = columnsOf<Record>();
    std::string expected;
    for (const Column& column : known) {
        if (!expected.empty()) expected += ",";
        expected += column.name;
    }
    Header header;
    header.cellOfField.assign(known.size(), -1);
    bool good = true;
    for (const std::string& name : row.cells) {
        const int field = columnNumber<Record>(name);
        if (field >= 0) {
            header.cellOfField[static_cast<std::size_t>(field)] =
                static_cast<int>(header.names.size());
        }
        const bool repeated =
            std::find(header.names.begin(), header.names.end(), name) != header.names.end();
        if (field < 0) {
            report.column(row.line, name,
                          filled(tr("not a column of {1} (the columns are {2})"),
                                 {RecordKind<Record>::name, expected}));
            if (!isUtf8(name)) report.notUtf8();
            good = false;
        } else if (repeated) {
            report.column(row.line, name, tr("named twice"));
            good = false;
        }
        header.names.push_back(name);
    }
    for (const Column& column : known) {
        if (!column.required) continue;
        if (std::find(header.names.begin(), header.names.end(), column.name) ==
            header.names.end()) {
            report.column(row.line, column.name, tr("missing, and every record needs one"));
            good = false;
        }
    }
    if (!good) return std::nullopt;
    return header;
}

// The record of one data row, starting from a new entry; each problem is reported. In a file
// written for a spreadsheet, the mark that kept a text from being taken for a formula is taken
// away first.
template <class Record>
bool rowToRecord(CsvRow& row, const Header& header, bool guarded, const Record& newRecord,
                 ImportReport& report, Record& record) {
    if (!row.problem.empty()) {
        report.problem(row.line, row.problem);
        return false;
    }
    if (row.cells.size() != header.names.size()) {
        report.problem(row.line, filled(tr("{1} fields where the header has {2}"),
                                        {std::to_string(row.cells.size()),
                                         std::to_string(header.names.size())}));
        return false;
    }
    if (guarded) {
        for (std::string& cell : row.cells)
            removeFormulaGuard(cell);
    }
    record = newRecord;
    std::vector<CellProblem> problems;
    setFields(record, header.cellOfField, row.cells, problems);
    for (const CellProblem& problem : problems) {
        report.column(row.line, header.names[problem.cell], problem.why);
        if (!isUtf8(row.cells[problem.cell])) report.notUtf8();
    }
    return problems.empty();
}

CsvReader readerOf(InputFile& input) {
    return CsvReader(
        [&input](char* buffer, std::size_t capacity) { return input.read(buffer, capacity); });
}

std::string recordsText(std::int64_t first, std::int64_t count) {
    if (count == 1) return filled(tr("record {1}"), {std::to_string(first)});
    return filled(tr("records {1} to {2}"),
                  {std::to_string(first), std::to_string(first + count - 1)});
}

// Whether the history has the import line of records first .. first + count - 1 of the file.
bool historyNamesImport(std::string_view fileName, std::int64_t first, std::int64_t count) {
    bool named = false;
    readHistoryEvents(
        [&](const HistoryEvent& event) {
            named = named || (event.action == HistoryAction::import && event.file == fileName &&
                              event.record == first && event.records == count);
        },
        [](std::int64_t, const std::string&) {});
    return named;
}

// What a file's rows give when they are already the records at the file's end: the same import
// run again after its history line could not be written (it writes that line now, and appends
// nothing), or run again by mistake (refused).
int alreadyAppended(CommandOutput& out, HistoryLog& history, std::string_view fileName,
                    std::int64_t first, std::int64_t count, const std::string& source,
                    const std::vector<CodeRun>& codes) {
    const std::string records = recordsText(first, count);
    if (historyNamesImport(fileName, first, count)) {
        out.problem(filled(tr("merlanto: {1}: its last records ({2}) are the rows of {3} "
                              "already, imported before; nothing was appended"),
                           {fileName, records, source}));
        return 1;
    }
    logImport(history, fileName, first, count, source, codes);
    out.line(filled(tr("{1}: {2} were appended from {3} before, without their history line; "
                       "nothing was appended, and the history line is written now"),
                    {fileName, records, source}));
    return 0;
}

template <class Record>
int importKind(const std::string& csvFile, CommandOutput& out) {
    InputFile input = InputFile::openToReadAgain(csvFile);
    const std::string shownName = input.path();
    ImportReport report(shownName, out);
    const Record newRecord = newEntry<Record>();

    // First every row is checked; nothing is written while one problem remains. What the rows
    // give is kept in short: their count, codes and digest.
    std::int64_t rows = 0;
    CodeRuns checkedCodes;
    RecordsDigest digest;
    {
        CsvReader reader = readerOf(input);
        if (const std::optional<Header> header = readHeader<Record>(reader, report)) {
            const bool guarded = reader.separator() == spreadsheetCsv.separator;
            Record record{};
            CsvRow row;
            while (reader.next(row)) {
                if (!rowToRecord(row, *header, guarded, newRecord, report, record)) continue;
                ++rows;
                checkedCodes.add(record.code);
                digest.add(record.encode());
            }
        }
    }
    if (!report.sound()) return 1;

    // The record file first (a file this user may not write stops the import with nothing
    // made), then the history, opened now (made now when missing, unless there is nothing to
    // append) and written through this same descriptor after the batch: a history this user may
    // not write stops the import here, with no record written.
    const std::string_view fileName = RecordKind<Record>::fileName;
    openOrCreate(fileName, Record::size);
    HistoryLog history(rows > 0 ? HistoryLog::WhenMissing::madeNow
                                : HistoryLog::WhenMissing::madeWithFirstLine);
    if (const std::optional<std::int64_t> first =
            recordsAtEnd(fileName, Record::size, rows, digest.value())) {
        return alreadyAppended(out, history, fileName, *first, rows, shownName,
                               checkedCodes.runs());
    }
    input.rewind();
    CsvReader reader = readerOf(input);
    const std::optional<Header> header = readHeader<Record>(reader, report);
    if (!header) return 1;
    const bool guarded = reader.separator() == spreadsheetCsv.separator;
    CodeRuns codes;
    CsvRow row;
    const AppendedBatch batch = appendBatch<Record>(fileName, [&](Record& record) {
        if (!reader.next(row)) return false;
        // The file was checked a moment ago; a row that fails now was changed since, and the
        // whole batch is given up.
        if (!rowToRecord(row, *header, guarded, newRecord, report, record)) {
            throw RuntimeError{error_number::generalFailure, "read " + shownName};
        }
        codes.add(record.code);
        return true;
    });
    if (batch.records == 0) {
        out.line(filled(tr("{1}: 0 records appended"), {fileName}));
    } else {
        out.line(counted(batch.records, "{2}: {1} record appended ({3})",
                         "{2}: {1} records appended ({3})",
                         {fileName, recordsText(batch.firstRecord, batch.records)}));
    }
    if (batch.records == 0) return 0;
    try {
        logImport(history, fileName, batch.firstRecord, batch.records, shownName, codes.runs());
    } catch (const RuntimeError& error) {
        out.problem(
            filled(tr("merlanto: {1}: {2} appended, and only their history line is "
                      "missing: {3}; run the same import again to write it"),
                   {fileName, recordsText(batch.firstRecord, batch.records), failureText(error)}));
        return 1;
    }
    return 0;
}

int runImport(const ImportRequest& request, CommandOutput& out) {
    switch (request.kind) {
        case ImportKind::movies:
            return importKind<MovieRecord>(request.csvFile, out);
        case ImportKind::games:
            return importKind<GameRecord>(request.csvFile, out);
        case ImportKind::members:
            return importKind<MemberRecord>(request.csvFile, out);
    }
    return 1;
}

SubcommandRun defineImport(CommandOptions& options) {
    const ArgumentValue kind = options.argument(
        "kind", "KIND", toTranslate("movies, games or members"), offerOf<ImportKind>(importKinds));
    const ArgumentValue file = options.argument(
        "file", "FILE.csv", toTranslate("the CSV file, or - for the standard input"),
        Offer{PathOffer::files, {"-"}});
    return [=](CommandOutput& out) {
        const std::optional<std::string> kindName = kind.get();
        const std::optional<std::string> csvFile = file.get();
        if (!kindName || !csvFile) {
            throw UsageError{
                tr("import needs the kind of records and the file: "
                   "merlanto import movies|games|members FILE.csv")};
        }
        const std::optional<ImportKind> chosen = valueNamed<ImportKind>(importKinds, *kindName);
        if (!chosen) {
            throw UsageError{filled(tr("\"{1}\" is not a kind of records: {2}"),
                                    {*kindName, namesListed<ImportKind>(importKinds, tr("or"))})};
        }
        return runImport(ImportRequest{*chosen, *csvFile}, out);
    };
}

}  // namespace

extern const Subcommand importSubcommand;
constexpr Subcommand importSubcommand{
    "import", toTranslate("append the records of a CSV file with the export's columns"),
    "  merlanto import movies nuevas.csv",
    "  merlanto import movies proveedor.csv\n"
    "  merlanto -C /tienda import members socios.csv\n"
    "  gunzip -c lista.csv.gz | merlanto import games -",
    defineImport};

}  // namespace merlanto
