// merlanto export: the three record files as UTF-8 CSV or JSON files, one record a row or an
// object, read through the counter's own scan and written whole or not at all. A missing record
// file is exported as an empty one, as the counter would create it.
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "app/failure_text.h"
#include "app/subcommand.h"
#include "base/translation.h"
#include "store/csv_writer.h"
#include "store/error_numbers.h"
#include "store/record_fields.h"
#include "store/record_kinds.h"
#include "store/record_reading.h"
#include "store/record_writers.h"
#include "store/text_files.h"

namespace merlanto {

namespace {

// Writes the movies, games and members into one output file for each kind. defineExport registers
// the options and returns the function that builds an ExportRequest from them; runExport checks
// the folder, then hands the request to exportKind for each record type in turn. The CSV or JSON
// writer passes records one at a time from readEveryRecord to an OutputFile, commits it, and then
// prints the line with the count. Odd texts and leftover bytes are told as problems, yet runExport
// still returns 0.
enum class ExportFormat { csv, json };
constexpr std::array<Named<ExportFormat>, 2> exportFormats = {
    {{ExportFormat::csv, "csv"}, {ExportFormat::json, "json"}}};

// Filled by the function defineExport returns, which refuses forSpreadsheet together with json, so
// exportAsJson need not look at that flag.
struct ExportRequest {
    ExportFormat format = ExportFormat::csv;
    std::optional<std::string> outputFolder;  // the shop's folder when not given
    bool forSpreadsheet = false;
};

// The UTF-8 byte order mark: spreadsheets take the file for UTF-8 only when it starts with it.
constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

// Tells one problem for each text overlongTexts finds and changes nothing: the caller goes on to
// export the same record.
template <class Record>
void reportOddBytes(CommandOutput& out, const Record& record, std::int64_t number) {
    for (const OverlongText& text : overlongTexts(record)) {
        out.problem(filled(tr("{1}: record {2}: {3}; its {4} characters are exported"),
                           {RecordKind<Record>::fileName, std::to_string(number),
                            overlongTextProblem(text), std::to_string(text.capacity)}));
    }
}

// The two counts are tested separately, so one file can give both lines. They are known only when
// the reading has ended, so this runs after readEveryRecord returns.
template <class Record>
void reportFileEnd(CommandOutput& out, const FileReading& reading) {
    const std::string fileName(RecordKind<Record>::fileName);
    if (reading.unfinishedImportBytes > 0) {
        out.problem(counted(reading.unfinishedImportBytes,
                            "{2}: {1} byte of an import that did not finish is not exported",
                            "{2}: {1} bytes of an import that did not finish are not exported",
                            {fileName}));
    }
    if (reading.trailingBytes > 0) {
        out.problem(counted(reading.trailingBytes,
                            "{2}: {1} byte after the last whole record (a torn write) is not "
                            "exported",
                            "{2}: {1} bytes after the last whole record (a torn write) are not "
                            "exported",
                            {fileName}));
    }
}

// Called after commit, so the line never announces a file that is still being written.
template <class Record>
void reportExported(CommandOutput& out, const FileReading& reading, const OutputFile& output) {
    if (reading.missing) {
        out.line(counted(reading.records, "{2}: missing, so taken as empty: {1} record to {3}",
                         "{2}: missing, so taken as empty: {1} records to {3}",
                         {RecordKind<Record>::fileName, output.path()}));
        return;
    }
    out.line(counted(reading.records, "{2}: {1} record to {3}", "{2}: {1} records to {3}",
                     {RecordKind<Record>::fileName, output.path()}));
}

// With no folder, "movies.csv" stays a relative path; "/tmp" and "/tmp/" both give
// "/tmp/movies.csv".
std::string pathIn(const std::optional<std::string>& folder, std::string_view name) {
    if (!folder) return std::string(name);
    return folder->ends_with('/') ? *folder + std::string(name) : *folder + "/" + std::string(name);
}

template <class Record>
void exportAsCsv(CommandOutput& out, const ExportRequest& request) {
    // One form serves the header and the rows. Import recognises a spreadsheet file by this form's
    // separator and then takes the formula guards off its cells, so separator and guards must go
    // together.
    const CsvForm& form = request.forSpreadsheet ? spreadsheetCsv : plainCsv;
    OutputFile output(pathIn(request.outputFolder, std::string(RecordKind<Record>::name) + ".csv"));
    // The mark has to be the first bytes of the file, so it is written before the header.
    if (request.forSpreadsheet) output.write(byteOrderMark);
    std::vector<std::string> header;
    // The names come from columnsOf, the same list import checks a header against, so an exported
    // header is one that import accepts.
    for (const Column& column : columnsOf<Record>())
        header.emplace_back(column.name);
    output.write(csvRow(header, form));
    std::string row;
    const FileReading reading =
        readEveryRecord<Record>(RecordKind<Record>::fileName, [&](const Record& record, auto n) {
            reportOddBytes(out, record, n);
            // appendCsvRecord adds to the end of row; without the clear, each write would repeat
            // the rows before it.
            row.clear();
            appendCsvRecord(row, record, form);
            output.write(row);
        });
    reportFileEnd<Record>(out, reading);
    output.commit();
    reportExported<Record>(out, reading, output);
}

template <class Record>
void exportAsJson(CommandOutput& out, const ExportRequest& request) {
    OutputFile output(
        pathIn(request.outputFolder, std::string(RecordKind<Record>::name) + ".json"));
    output.write("[");
    std::string object;
    const FileReading reading =
        readEveryRecord<Record>(RecordKind<Record>::fileName, [&](const Record& record, auto n) {
            reportOddBytes(out, record, n);
            // The comma goes before each record but the first, because the reader does not tell
            // which record is the last. Two records A and B give "[", "\n  A", ",\n  B" and
            // "\n]\n". assign also drops the previous object's text.
            object.assign(n == 0 ? "\n  " : ",\n  ");
            appendJsonRecord(object, record);
            output.write(object);
        });
    // With no records the file is "[]" and a line end, still a valid JSON array.
    output.write(reading.records == 0 ? "]\n" : "\n]\n");
    reportFileEnd<Record>(out, reading);
    output.commit();
    reportExported<Record>(out, reading, output);
}

template <class Record>
void exportKind(CommandOutput& out, const ExportRequest& request) {
    if (request.format == ExportFormat::json) {
        exportAsJson<Record>(out, request);
    } else {
        exportAsCsv<Record>(out, request);
    }
}

// Returns 1 before any output is opened when the folder cannot be used. Each kind is committed
// before the next one starts, so an exception in a later kind leaves the earlier files in place.
int runExport(const ExportRequest& request, CommandOutput& out) {
    // The folder is looked at first, so no export ends half-way for want of it.
    if (request.outputFolder) {
        const std::string& folder = *request.outputFolder;
        struct stat status {};
        if (::stat(folder.c_str(), &status) != 0) {
            // errno is copied at once, since the calls that build the message may change it.
            const int failure = errno;
            // ENOTDIR means that a part of the path before the last is not a folder, as in
            // "/tmp/a.txt/out". Other failures go through failureText, which splits "open " +
            // folder at the first blank, so a folder name with blanks stays whole.
            out.problem(failure == ENOENT || failure == ENOTDIR
                            ? filled(tr("merlanto: --output {1}: folder not found"), {folder})
                            : "merlanto: " + failureText(RuntimeError{errorNumberFor(failure),
                                                                      "open " + folder}));
            return 1;
        }
        // stat follows symbolic links, so a link to a folder is accepted.
        if (!S_ISDIR(status.st_mode)) {
            out.problem(filled(tr("merlanto: --output {1}: not a folder"), {folder}));
            return 1;
        }
    }
    exportKind<MovieRecord>(out, request);
    exportKind<GameRecord>(out, request);
    exportKind<MemberRecord>(out, request);
    return 0;
}

SubcommandRun defineExport(CommandOptions& options) {
    const ChoiceValue<ExportFormat> format =
        options.choice<ExportFormat>("--format", "FORMAT", toTranslate("csv (the default) or json"),
                                     exportFormats, toTranslate("formats"));
    const OptionValue output = options.value(
        "--output", "DIR",
        toTranslate("the folder for the files (default: the shop's folder); it must exist"),
        Offer{PathOffer::folders, {}});
    const FlagValue forSpreadsheet = options.flag(
        "--for-spreadsheet",
        toTranslate("CSV for a spreadsheet: byte order mark, ';' between the fields, and a ' "
                    "before a text that a spreadsheet would take for a formula, a number, a date "
                    "or a time"));
    // The option values are captured by copy because the locals are gone when this function runs;
    // they are read only then, not while the options are being defined.
    return [=](CommandOutput& out) {
        ExportRequest request;
        request.format = format.get().value_or(ExportFormat::csv);
        request.outputFolder = output.get();
        request.forSpreadsheet = forSpreadsheet.given();
        // Checked after the default is applied, so --for-spreadsheet alone means CSV and passes;
        // the error comes before any file is touched.
        if (request.forSpreadsheet && request.format == ExportFormat::json) {
            throw UsageError{tr("--for-spreadsheet writes CSV; leave out --format json")};
        }
        return runExport(request, out);
    };
}

}  // namespace

// A constexpr object at namespace scope has internal linkage by default; this earlier extern
// declaration gives it external linkage, so other source files can refer to it.
extern const Subcommand exportSubcommand;
constexpr Subcommand exportSubcommand{
    "export", toTranslate("write the movies, games and members as UTF-8 files"),
    toTranslate("  merlanto -C /tienda export       movies.csv, games.csv, members.csv from "
                "/tienda"),
    toTranslate("  merlanto export                      movies.csv, games.csv, members.csv here\n"
                "  merlanto -C /tienda export --output /tmp\n"
                "  merlanto export --format json        movies.json, games.json, members.json\n"
                "  merlanto export --for-spreadsheet    CSV to open in a spreadsheet"),
    defineExport};

}  // namespace merlanto
