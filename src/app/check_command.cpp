// merlanto check: reads the three record files through the counter's scan and tells, file by
// file, what the program would stumble on or silently get wrong. With --repair it removes a
// torn write at a file's end, after keeping the file as it was in NAME.mto.bak.
#include <iostream>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "app/subcommands.h"
#include "store/error_numbers.h"
#include "store/history_log.h"
#include "store/record_fields.h"
#include "store/record_kinds.h"
#include "store/record_reading.h"
#include "store/record_repair.h"

namespace merlanto {

namespace {

class CheckReport {
  public:
    void problem(std::string_view fileName, const std::string& what) {
        std::cout << fileName << ": " << what << "\n";
        ++problems_;
    }
    void note(std::string_view fileName, const std::string& what) {
        std::cout << fileName << ": " << what << "\n";
    }
    int problems() const { return problems_; }
    void solved() { --problems_; }

  private:
    int problems_ = 0;
};

std::string quoted(std::string_view cp437) {
    return "\"" + utf8FromCp437(cp437) + "\"";
}

// Why the record's status is not one the program writes, or empty when it is (members have
// none).
template <class Record>
std::string statusProblem(const Record& record) {
    std::string problem;
    visitFields(record, [&](const Column& column, const auto& field) {
        using Field = std::remove_cvref_t<decltype(field)>;
        if constexpr (!std::is_integral_v<Field>) {
            if (column.statuses[0].empty()) return;
            if (field == column.statuses[0] || field == column.statuses[1]) return;
            problem = "status " + quoted(field.view()) + " is not one the program writes";
        }
    });
    return problem;
}

// What every record file is checked for; `more` adds the checks of one kind.
template <class Record, class More>
bool checkFile(CheckReport& report, const CheckRequest& request, More&& more) {
    const std::string_view fileName = RecordKind<Record>::fileName;
    std::unordered_map<std::int32_t, std::int64_t> firstWithCode;
    FileReading reading;
    try {
        reading = readEveryRecord<Record>(fileName, [&](const Record& record, std::int64_t n) {
            for (const OverlongText& text : overlongTexts(record)) {
                report.problem(fileName, "record " + std::to_string(n) + ": " +
                                             std::string(text.column) + ": length byte " +
                                             std::to_string(text.lengthByte) +
                                             " is beyond the field's " +
                                             std::to_string(text.capacity) + " characters");
            }
            if (const std::string why = statusProblem(record); !why.empty()) {
                report.problem(fileName, "record " + std::to_string(n) + ": " + why);
            }
            if constexpr (!std::is_same_v<Record, MemberRecord>) {
                const auto [first, isNew] = firstWithCode.try_emplace(record.code, n);
                if (!isNew) {
                    report.problem(fileName, "records " + std::to_string(first->second) + " and " +
                                                 std::to_string(n) + " share code " +
                                                 std::to_string(record.code));
                }
            }
            more(record, n);
        });
    } catch (const RuntimeError& error) {
        report.problem(fileName, failureText(error));
        return false;
    }
    report.note(fileName, std::to_string(reading.records) + " whole records");
    if (reading.trailingBytes == 0) return true;
    report.problem(fileName, std::to_string(reading.trailingBytes) +
                                 " bytes after the last whole record (a torn write)");
    if (!request.repair) return true;
    const std::string backup = std::string(fileName) + ".bak";
    copyWholeFile(fileName, backup);
    const std::int64_t removed = removeTrailingFragment(fileName, Record::size);
    if (removed > 0) logRepair(fileName, removed, backup);
    report.note(fileName, "repaired: " + std::to_string(removed) +
                              " bytes removed; the file as it was is in " + backup);
    report.solved();
    return true;
}

}  // namespace

int runCheck(const CheckRequest& request) {
    CheckReport report;
    std::unordered_set<std::int32_t> memberCodes;
    const bool membersRead = checkFile<MemberRecord>(
        report, request,
        [&](const MemberRecord& member, std::int64_t) { memberCodes.insert(member.code); });
    checkFile<MovieRecord>(report, request, [&](const MovieRecord& movie, std::int64_t n) {
        if (!membersRead || !(movie.status == MOVIE_RENTED)) return;
        if (memberCodes.contains(movie.renterCode)) return;
        report.problem(MOVIES_FILE, "record " + std::to_string(n) + ": rented to member " +
                                        std::to_string(movie.renterCode) +
                                        ", but no member has that code");
    });
    checkFile<GameRecord>(report, request, [](const GameRecord&, std::int64_t) {});
    if (report.problems() == 0) {
        std::cout << "the three files are sound\n";
        return 0;
    }
    std::cout << report.problems() << (report.problems() == 1 ? " problem" : " problems")
              << " found\n";
    return 1;
}

}  // namespace merlanto
