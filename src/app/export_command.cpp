// merlanto export: the three record files as UTF-8 CSV or JSON files, one record a row or an
// object, read through the counter's own scan and written whole or not at all.
#include <iostream>
#include <string>
#include <vector>

#include "app/subcommands.h"
#include "store/csv_writer.h"
#include "store/record_fields.h"
#include "store/record_kinds.h"
#include "store/record_reading.h"
#include "store/text_files.h"

namespace merlanto {

namespace {

template <class Record>
void reportOddBytes(const Record& record, std::int64_t number) {
    for (const OverlongText& text : overlongTexts(record)) {
        std::cerr << RecordKind<Record>::fileName << ": record " << number << ": "
                  << overlongTextProblem(text) << "; its " << text.capacity
                  << " characters are exported\n";
    }
}

template <class Record>
void reportFileEnd(const FileReading& reading) {
    if (reading.unfinishedImportBytes > 0) {
        std::cerr << RecordKind<Record>::fileName << ": " << reading.unfinishedImportBytes
                  << " bytes of an import that did not finish are not exported\n";
    }
    if (reading.trailingBytes == 0) return;
    std::cerr << RecordKind<Record>::fileName << ": " << reading.trailingBytes
              << " bytes after the last whole record (a torn write) are not exported\n";
}

template <class Record>
void exportAsCsv(const std::string& folder) {
    OutputFile output(folder + "/" + std::string(RecordKind<Record>::name) + ".csv");
    std::vector<std::string> header;
    for (const Column& column : columnsOf<Record>())
        header.emplace_back(column.name);
    output.write(csvRow(header));
    const FileReading reading =
        readEveryRecord<Record>(RecordKind<Record>::fileName, [&](const Record& record, auto n) {
            reportOddBytes(record, n);
            output.write(csvRow(namedFields(record)));
        });
    reportFileEnd<Record>(reading);
    output.commit();
    std::cout << RecordKind<Record>::fileName << ": " << reading.records << " records to "
              << output.path() << "\n";
}

template <class Record>
void exportAsJson(const std::string& folder) {
    OutputFile output(folder + "/" + std::string(RecordKind<Record>::name) + ".json");
    output.write("[");
    const FileReading reading =
        readEveryRecord<Record>(RecordKind<Record>::fileName, [&](const Record& record, auto n) {
            reportOddBytes(record, n);
            output.write(n == 0 ? "\n  " : ",\n  ");
            output.write(fieldsJsonText(namedFields(record)));
        });
    output.write(reading.records == 0 ? "]\n" : "\n]\n");
    reportFileEnd<Record>(reading);
    output.commit();
    std::cout << RecordKind<Record>::fileName << ": " << reading.records << " records to "
              << output.path() << "\n";
}

template <class Record>
void exportKind(const ExportRequest& request) {
    if (request.format == "json") {
        exportAsJson<Record>(request.outputFolder);
    } else {
        exportAsCsv<Record>(request.outputFolder);
    }
}

}  // namespace

int runExport(const ExportRequest& request) {
    exportKind<MovieRecord>(request);
    exportKind<GameRecord>(request);
    exportKind<MemberRecord>(request);
    return 0;
}

}  // namespace merlanto
