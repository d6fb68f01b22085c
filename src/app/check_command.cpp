// merlanto check: reads the three record files through the counter's scan and tells, file by
// file, what the program would stumble on or silently get wrong. With --repair it removes a
// torn write at a file's end, after keeping the file as it was in NAME.mto.bak. A missing file
// is no problem: the counter creates it empty at its next start.
#include <algorithm>
#include <array>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "app/failure_text.h"
#include "app/subcommand.h"
#include "base/translation.h"
#include "store/error_numbers.h"
#include "store/history_log.h"
#include "store/record_fields.h"
#include "store/record_kinds.h"
#include "store/record_reading.h"
#include "store/record_repair.h"

namespace merlanto {

namespace {

struct CheckRequest {
    bool repair = false;
};

class CheckReport {
  public:
    explicit CheckReport(CommandOutput& out) : out_(out) {}

    void problem(std::string_view fileName, const std::string& what) {
        note(fileName, what);
        ++problems_;
    }
    void note(std::string_view fileName, const std::string& what) {
        out_.line(std::string(fileName) + ": " + what);
    }
    // A problem --repair removes: told either way, counted only when it stays.
    void repairable(std::string_view fileName, const std::string& what, bool repairing) {
        note(fileName, what);
        if (!repairing) ++problems_;
    }
    void missing() { ++missing_; }
    int problems() const { return problems_; }
    int missingFiles() const { return missing_; }

  private:
    CommandOutput& out_;
    int problems_ = 0;
    int missing_ = 0;
};

std::string quoted(std::string_view cp437) {
    // Appended rather than "\"" + text: GCC 12 at -O3 takes that for an overlapping copy.
    std::string text = "\"";
    text.append(utf8FromCp437(cp437)).append("\"");
    return text;
}

// The two status texts the program writes in records of this kind.
template <class Record>
std::array<std::string_view, 2> statusesOf() {
    for (const Column& column : columnsOf<Record>()) {
        if (!column.statuses[0].empty()) return column.statuses;
    }
    return {};
}

// The numbers the counter lets into a field, where it narrows them (a movie's rating).
template <class Record>
void checkRanges(CheckReport& report, const Record& record, std::int64_t n) {
    visitFields(record, [&](const Column& column, const auto& field) {
        using Field = std::remove_cvref_t<decltype(field)>;
        if constexpr (std::is_integral_v<Field>) {
            if (field >= column.min && field <= column.max) return;
            report.problem(RecordKind<Record>::fileName,
                           filled(tr("record {1}: {2} {3} is outside {4} to {5}, which the counter "
                                     "never writes (an import refuses it)"),
                                  {std::to_string(n), column.name, std::to_string(field),
                                   std::to_string(column.min), std::to_string(column.max)}));
        }
    });
}

// How far the check of a file got.
enum class FileCheck { read, missing, unreadable };

// What every record file is checked for; `more` adds the checks of one kind.
template <class Record, class More>
FileCheck checkFile(CheckReport& report, const CheckRequest& request, More&& more) {
    const std::string_view fileName = RecordKind<Record>::fileName;
    // Codes with their record numbers, sorted once the file is read: cheaper than a map
    // for a large file.
    std::vector<std::pair<std::int32_t, std::int64_t>> codes;
    const std::array<std::string_view, 2> statuses = statusesOf<Record>();
    FileReading reading;
    try {
        reading = readEveryRecord<Record>(fileName, [&](const Record& record, std::int64_t n) {
            for (const OverlongText& text : overlongTexts(record)) {
                report.problem(fileName, filled(tr("record {1}: {2}"),
                                                {std::to_string(n), overlongTextProblem(text)}));
            }
            checkRanges(report, record, n);
            if constexpr (!std::is_same_v<Record, MemberRecord>) {
                if (!(record.status == statuses[0]) && !(record.status == statuses[1])) {
                    report.problem(
                        fileName, filled(tr("record {1}: status {2} is not one the program writes"),
                                         {std::to_string(n), quoted(record.status.view())}));
                }
                codes.emplace_back(record.code, n);
            }
            more(record, n);
        });
    } catch (const RuntimeError& error) {
        report.problem(fileName, failureText(error));
        return FileCheck::unreadable;
    }
    if (reading.missing) {
        report.note(fileName, tr("missing; the counter creates it empty at its next start"));
        report.missing();
        return FileCheck::missing;
    }
    // Most shops number their records as they come, so the codes are often in order already.
    if (!std::is_sorted(codes.begin(), codes.end())) std::sort(codes.begin(), codes.end());
    for (std::size_t i = 1, first = 0; i < codes.size(); ++i) {
        if (codes[i].first != codes[first].first) {
            first = i;
            continue;
        }
        report.problem(fileName,
                       filled(tr("records {1} and {2} share code {3}"),
                              {std::to_string(codes[first].second), std::to_string(codes[i].second),
                               std::to_string(codes[i].first)}));
    }
    report.note(fileName, counted(reading.records, "{1} whole record", "{1} whole records"));
    if (reading.trailingBytes == 0 && reading.unfinishedImportBytes == 0) return FileCheck::read;
    if (reading.unfinishedImportBytes > 0) {
        report.repairable(fileName,
                          counted(reading.unfinishedImportBytes,
                                  "{1} byte of an import that did not finish (the next change to "
                                  "the file removes it)",
                                  "{1} bytes of an import that did not finish (the next change to "
                                  "the file removes them)"),
                          request.repair);
    }
    if (reading.trailingBytes > 0) {
        report.repairable(
            fileName,
            counted(reading.trailingBytes, "{1} byte after the last whole record (a torn write)",
                    "{1} bytes after the last whole record (a torn write)"),
            request.repair);
    }
    if (!request.repair) return FileCheck::read;
    const std::string backup = std::string(fileName) + ".bak";
    const RepairedEnd repaired = repairRecordFile(fileName, Record::size, backup);
    const std::int64_t removed = repaired.unfinishedImportBytes + repaired.fragmentBytes;
    if (repaired.changed()) logRepair(fileName, removed, backup);
    report.note(fileName,
                counted(removed, "repaired: {1} byte removed; the file as it was is in {2}",
                        "repaired: {1} bytes removed; the file as it was is in {2}", {backup}));
    return FileCheck::read;
}

int runCheck(const CheckRequest& request, CommandOutput& out) {
    CheckReport report(out);
    std::unordered_set<std::int32_t> memberCodes;
    // A missing members file is an empty one: a rented movie then has no member.
    const bool membersKnown =
        checkFile<MemberRecord>(report, request, [&](const MemberRecord& member, std::int64_t) {
            memberCodes.insert(member.code);
        }) != FileCheck::unreadable;
    checkFile<MovieRecord>(report, request, [&](const MovieRecord& movie, std::int64_t n) {
        if (!membersKnown || !(movie.status == MOVIE_RENTED)) return;
        if (memberCodes.contains(movie.renterCode)) return;
        report.problem(MOVIES_FILE,
                       filled(tr("record {1}: rented to member {2}, but no member has that code"),
                              {std::to_string(n), std::to_string(movie.renterCode)}));
    });
    checkFile<GameRecord>(report, request, [](const GameRecord&, std::int64_t) {});
    if (report.problems() > 0) {
        out.line(counted(report.problems(), "{1} problem found", "{1} problems found"));
        return 1;
    }
    switch (report.missingFiles()) {
        case 0:
            out.line(tr("the three files are sound"));
            break;
        case 3:
            out.line(tr("no record file is here yet; the counter creates them at its first start"));
            break;
        default:
            out.line(tr("the files there are sound"));
            break;
    }
    return 0;
}

SubcommandRun defineCheck(CommandOptions& options) {
    const FlagValue repair = options.flag(
        "--repair",
        toTranslate("remove a torn write at a file's end, keeping a copy in NAME.mto.bak"));
    return [=](CommandOutput& out) { return runCheck(CheckRequest{repair.given()}, out); };
}

}  // namespace

extern const Subcommand checkSubcommand;
constexpr Subcommand checkSubcommand{
    "check", toTranslate("check that the three files are sound"), "  merlanto check --repair",
    toTranslate("  merlanto check                       what is wrong, file by file\n"
                "  merlanto check --repair              also remove a torn write at a file's end"),
    defineCheck};

}  // namespace merlanto
