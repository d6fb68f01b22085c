// merlanto export: the three record files as UTF-8 CSV or JSON files, one record a row or an
// object, read through the counter's own scan and written whole or not at all. A missing record
// file is exported as an empty one, as the counter would create it.
#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <vector>

#include "app/subcommands.h"
#include "store/csv_writer.h"
#include "store/error_numbers.h"
#include "store/record_fields.h"
#include "store/record_kinds.h"
#include "store/record_reading.h"
#include "store/record_writers.h"
#include "store/text_files.h"

namespace merlanto {

namespace {

// The UTF-8 byte order mark: spreadsheets take the file for UTF-8 only when it starts with it.
constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

// Tells each overlong text on standard error and lets the export go on, so such a record still
// gets its row or object. Numbers count from 0, as the scan gives them.
template <class Record>
void reportOddBytes(CommandOutput& out, const Record& record, std::int64_t number) {
    for (const OverlongText& text : overlongTexts(record)) {
        out.problem(std::string(RecordKind<Record>::fileName) + ": record " +
                    std::to_string(number) + ": " + overlongTextProblem(text) + "; its " +
                    std::to_string(text.capacity) + " characters are exported");
    }
}

// Bytes left out at the file's end are told but do not fail the export: the exit status stays 0.
// Both messages can appear for one file.
template <class Record>
void reportFileEnd(CommandOutput& out, const FileReading& reading) {
    const std::string fileName(RecordKind<Record>::fileName);
    if (reading.unfinishedImportBytes > 0) {
        out.problem(fileName + ": " + counted(reading.unfinishedImportBytes, "byte") +
                    " of an import that did not finish are not exported");
    }
    if (reading.trailingBytes > 0) {
        out.problem(fileName + ": " + counted(reading.trailingBytes, "byte") +
                    " after the last whole record (a torn write) are not exported");
    }
}

template <class Record>
void reportExported(CommandOutput& out, const FileReading& reading, const OutputFile& output) {
    std::string line(RecordKind<Record>::fileName);
    if (reading.missing) line += ": missing, so taken as empty";
    out.line(line + ": " + counted(reading.records, "record") + " to " + output.path());
}

// Folder "/tienda" or "/tienda/" with "movies.csv" gives "/tienda/movies.csv". An empty folder
// must give the bare name, since a slash before it would point at the root.
std::string pathIn(const std::string& folder, std::string_view name) {
    if (folder.empty()) return std::string(name);
    return folder.ends_with('/') ? folder + std::string(name) : folder + "/" + std::string(name);
}

template <class Record>
void exportAsCsv(CommandOutput& out, const ExportRequest& request) {
    const CsvForm& form = request.forSpreadsheet ? spreadsheetCsv : plainCsv;
    OutputFile output(pathIn(request.outputFolder, std::string(RecordKind<Record>::name) + ".csv"));
    if (request.forSpreadsheet) output.write(byteOrderMark);
    std::vector<std::string> header;
    for (const Column& column : columnsOf<Record>())
        header.emplace_back(column.name);
    output.write(csvRow(header, form));
    // One buffer serves every record, so it has to be cleared before each row is appended.
    std::string row;
    const FileReading reading =
        readEveryRecord<Record>(RecordKind<Record>::fileName, [&](const Record& record, auto n) {
            reportOddBytes(out, record, n);
            row.clear();
            appendCsvRecord(row, record, form);
            output.write(row);
        });
    reportFileEnd<Record>(out, reading);
    // Commit comes only after the whole scan: a RuntimeError from the reading leaves the function
    // before it. The line that names the output follows the commit, so it is never printed for a
    // file that was not finished.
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
            // The separator goes before each object, not after it, because the scan does not say
            // which record is the last. Record 0 gets only the line break, the later ones a comma
            // first, so no comma is left over at the end.
            object.assign(n == 0 ? "\n  " : ",\n  ");
            appendJsonRecord(object, record);
            output.write(object);
        });
    // With no records the file is "[]" on one line; otherwise the closing bracket gets a line of
    // its own.
    output.write(reading.records == 0 ? "]\n" : "\n]\n");
    reportFileEnd<Record>(out, reading);
    output.commit();
    reportExported<Record>(out, reading, output);
}

// Any format other than "json" is written as CSV. The spreadsheet choice has no effect on JSON.
template <class Record>
void exportKind(CommandOutput& out, const ExportRequest& request) {
    if (request.format == "json") {
        exportAsJson<Record>(out, request);
    } else {
        exportAsCsv<Record>(out, request);
    }
}

}  // namespace

int runExport(const ExportRequest& request, CommandOutput& out) {
    // The folder is looked at first, so no export ends half-way for want of it.
    if (!request.outputFolder.empty()) {
        const std::string shown = "merlanto: --output " + request.outputFolder;
        struct stat status {};
        if (::stat(request.outputFolder.c_str(), &status) != 0) {
            // Kept at once, since building the message below could change errno.
            const int failure = errno;
            // ENOTDIR here means that an earlier part of the path is not a folder, so the one
            // asked for cannot exist. A path that itself names a plain file passes stat and is
            // told apart below.
            out.problem(failure == ENOENT || failure == ENOTDIR
                            ? shown + ": folder not found"
                            : "merlanto: " +
                                  failureText(RuntimeError{errorNumberFor(failure),
                                                           "open " + request.outputFolder}));
            return 1;
        }
        if (!S_ISDIR(status.st_mode)) {
            out.problem(shown + ": not a folder");
            return 1;
        }
    }
    // The kinds are exported one after the other, each with its own commit. An exception in one
    // skips those after it, while the files already committed stay.
    exportKind<MovieRecord>(out, request);
    exportKind<GameRecord>(out, request);
    exportKind<MemberRecord>(out, request);
    return 0;
}

}  // namespace merlanto
