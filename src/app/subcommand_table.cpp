/*
 * Declares what each subcommand accepts and turns the parsed words into a request. Every
 * subcommand works in two steps: its define function registers options on the CLI11 command and
 * binds them to a shared object, then returns a function to be called after parsing. That function
 * checks the values, throws UsageError for one it cannot take, and otherwise passes the request to
 * the matching run procedure, whose exit status it returns. Checking there rather than in the
 * parser keeps the wording of the complaints in this program. subcommandDefinitions gathers the
 * define functions with their help texts.
 */
#include "app/subcommand_table.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "app/reading_commands.h"
#include "app/subcommands.h"

namespace merlanto {

namespace {

// An option that takes one value each time it is given; the values are checked by the run.
CLI::Option* addValue(CLI::App& command, const std::string& name, std::vector<std::string>& values,
                      const std::string& description, const std::string& valueName) {
    // TakeAll collects every occurrence, so a repeated option reaches onlyValue instead of being
    // settled by the parser. Taking exactly one value, with no extra ones, stops an option from
    // swallowing the words after it: in "--format json x" the x is left over.
    return command.add_option(name, values, description)
        ->option_text(valueName)
        ->expected(1)
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
}

// The request of each subcommand lives as long as the parser that fills it.
template <class Request>
std::shared_ptr<Request> newRequest() {
    // The parser keeps only references to the members it fills, so a local object would dangle
    // once the define function returns. The returned function holds a share of the pointer, and
    // must therefore be kept until parsing is over.
    return std::make_shared<Request>();
}

// Parses into vectors first and builds the ExportRequest only in the run, where a repeated option
// can still be told from a single one.
SubcommandRun defineExport(CLI::App& command) {
    struct Options {
        std::vector<std::string> format;
        std::vector<std::string> output;
        bool forSpreadsheet = false;
    };
    auto options = newRequest<Options>();
    addValue(command, "--format", options->format, "csv (the default) or json", "FORMAT");
    addValue(command, "--output", options->output,
             "the folder for the files (default: the shop's folder); it must exist", "DIR");
    command.add_flag("--for-spreadsheet", options->forSpreadsheet,
                     "CSV for a spreadsheet: byte order mark, ';' between the fields, and a ' "
                     "before a text that a spreadsheet would take for a formula");
    return [options](CommandOutput& out) {
        ExportRequest request;
        request.format = onlyValue(options->format, "--format");
        // The default is filled in before the checks, so both tests below see a definite format.
        if (request.format.empty()) request.format = "csv";
        if (request.format != "csv" && request.format != "json") {
            throw UsageError{"--format \"" + request.format + "\": the formats are csv and json"};
        }
        request.outputFolder = onlyValue(options->output, "--output");
        request.forSpreadsheet = options->forSpreadsheet;
        // Comes after the format is known: the flag alone means CSV and passes, while together
        // with --format json it is refused rather than ignored.
        if (request.forSpreadsheet && request.format == "json") {
            throw UsageError{"--for-spreadsheet writes CSV; leave out --format json"};
        }
        return runExport(request, out);
    };
}

// The arguments are positional and filled in the order they are added, kind before file. They are
// bound straight to the request, as neither goes through onlyValue.
SubcommandRun defineImport(CLI::App& command) {
    auto request = newRequest<ImportRequest>();
    command.add_option("kind", request->kind, "movies, games or members")->option_text("KIND");
    command.add_option("file", request->csvFile, "the CSV file, or - for the standard input")
        ->option_text("FILE.csv");
    return [request](CommandOutput& out) {
        // Neither argument is marked as required for the parser, so a missing one shows up here as
        // an empty string. This test comes first so that a bare "import" gets the full usage line
        // and not a complaint about the kind \"\".
        if (request->kind.empty() || request->csvFile.empty()) {
            throw UsageError{
                "import needs the kind of records and the file: "
                "merlanto import movies|games|members FILE.csv"};
        }
        if (request->kind != "movies" && request->kind != "games" && request->kind != "members") {
            throw UsageError{"\"" + request->kind +
                             "\" is not a kind of records: movies, games or members"};
        }
        return runImport(*request, out);
    };
}

// A flag has no value to check, so the run passes the request on as parsed.
SubcommandRun defineCheck(CLI::App& command) {
    auto request = newRequest<CheckRequest>();
    command.add_flag("--repair", request->repair,
                     "remove a torn write at a file's end, keeping a copy in NAME.mto.bak");
    return [request](CommandOutput& out) { return runCheck(*request, out); };
}

// The three code options exclude one another, while the dates and the format combine with any of
// them.
SubcommandRun defineHistory(CLI::App& command) {
    struct Options {
        std::vector<std::string> movie;
        std::vector<std::string> game;
        std::vector<std::string> member;
        std::vector<std::string> since;
        std::vector<std::string> until;
        std::vector<std::string> format;
    };
    auto options = newRequest<Options>();
    addValue(command, "--movie", options->movie, "only this movie's entries", "CODE");
    addValue(command, "--game", options->game, "only this game's entries", "CODE");
    addValue(command, "--member", options->member,
             "only this member's entries, the movies they rented and returned, and the "
             "deletion that removed them",
             "CODE");
    addValue(command, "--since", options->since, "only the entries of this day and later",
             "YYYY-MM-DD");
    addValue(command, "--until", options->until, "only the entries of this day and earlier",
             "YYYY-MM-DD");
    addValue(command, "--format", options->format,
             "text (the default) or json: one JSON object a line, as the history holds it",
             "FORMAT");
    return [options](CommandOutput& out) {
        // Held as long long because that is the type in which decimalValue takes its bounds; the
        // range ensures that the result fits the 32-bit fields of the request.
        constexpr long long min32 = std::numeric_limits<std::int32_t>::min();
        constexpr long long max32 = std::numeric_limits<std::int32_t>::max();
        HistoryRequest request;
        // Counts the code options given, each after its value was checked. With "--movie 7
        // --member 15" it reaches 2 and the run stops below; with "--movie x --member 15" the bad
        // number is reported first.
        int filters = 0;
        if (const std::string movie = onlyValue(options->movie, "--movie"); !movie.empty()) {
            // Set only when the option was given, so a code of 0 remains different from no filter.
            request.movie = decimalValue(movie, "--movie", min32, max32);
            ++filters;
        }
        if (const std::string game = onlyValue(options->game, "--game"); !game.empty()) {
            // Game codes have a narrower range than the other two: 32767 is the highest accepted,
            // although the request's field is 32 bits wide.
            request.game = decimalValue(game, "--game", std::numeric_limits<std::int16_t>::min(),
                                        std::numeric_limits<std::int16_t>::max());
            ++filters;
        }
        if (const std::string member = onlyValue(options->member, "--member"); !member.empty()) {
            request.member = decimalValue(member, "--member", min32, max32);
            ++filters;
        }
        if (filters > 1) throw UsageError{"give one of --movie, --game and --member, not more"};
        if (const std::string since = onlyValue(options->since, "--since"); !since.empty()) {
            request.since = dateValue(since, "--since");
        }
        if (const std::string until = onlyValue(options->until, "--until"); !until.empty()) {
            request.until = dateValue(until, "--until");
        }
        const std::string format = onlyValue(options->format, "--format");
        // An empty format means that the option was not given, which leaves asJson false and so
        // selects text.
        if (!format.empty() && format != "text" && format != "json") {
            throw UsageError{"--format \"" + format + "\": the formats are text and json"};
        }
        request.asJson = format == "json";
        return runHistory(request, out);
    };
}

// Options that are not given leave the request's own defaults untouched, so those defaults are set
// in OverdueRequest and not here.
SubcommandRun defineOverdue(CLI::App& command) {
    struct Options {
        std::vector<std::string> days;
        std::vector<std::string> format;
    };
    auto options = newRequest<Options>();
    addValue(command, "--days", options->days, "only those out N days or more", "N");
    addValue(command, "--format", options->format, "text (the default), csv or json", "FORMAT");
    return [options](CommandOutput& out) {
        OverdueRequest request;
        if (const std::string days = onlyValue(options->days, "--days"); !days.empty()) {
            // The lower bound is 0, so "--days 0" is accepted and a negative number is refused.
            request.days =
                decimalValue(days, "--days", 0, std::numeric_limits<std::int32_t>::max());
        }
        if (const std::string format = onlyValue(options->format, "--format"); !format.empty()) {
            if (format != "text" && format != "csv" && format != "json") {
                throw UsageError{"--format \"" + format + "\": the formats are text, csv and json"};
            }
            request.format = format;
        }
        return runOverdue(request, out);
    };
}

// Both ends of the period are optional and independent; they are compared only when both are
// present.
SubcommandRun defineReport(CLI::App& command) {
    struct Options {
        std::vector<std::string> from;
        std::vector<std::string> to;
        std::vector<std::string> html;
    };
    auto options = newRequest<Options>();
    addValue(command, "--from", options->from, "from this day on", "YYYY-MM-DD");
    addValue(command, "--to", options->to, "up to this day, included", "YYYY-MM-DD");
    addValue(command, "--html", options->html,
             "also write the report as one page (chart and tables) to FILE", "FILE");
    return [options](CommandOutput& out) {
        ReportRequest request;
        if (const std::string from = onlyValue(options->from, "--from"); !from.empty()) {
            request.from = dateValue(from, "--from");
        }
        if (const std::string to = onlyValue(options->to, "--to"); !to.empty()) {
            request.to = dateValue(to, "--to");
        }
        // Comparing the texts is enough because year, month and day stand in that order with fixed
        // widths: "2026-03-31" sorts after "2026-03-01". Equal dates pass and make a period of one
        // day.
        if (request.from && request.to && *request.from > *request.to) {
            throw UsageError{"--from " + *request.from + " is after --to " + *request.to};
        }
        // Stays empty when no page was asked for.
        request.htmlFile = onlyValue(options->html, "--html");
        return runReport(request, out);
    };
}

// The address is checked before anything starts, so a mistake in it ends as a usage error and not
// as a failure of the server.
SubcommandRun defineServe(CLI::App& command) {
    struct Options {
        std::vector<std::string> listen;
    };
    auto options = newRequest<Options>();
    addValue(command, "--listen", options->listen,
             "the address to listen on (default: 127.0.0.1:8080, this machine only)", "HOST:PORT");
    return [options](CommandOutput& out) {
        ServeRequest request;
        if (const std::string listen = onlyValue(options->listen, "--listen"); !listen.empty()) {
            // listenProblem gives an empty text when the port is sound. "localhost" has no colon,
            // hence no port, and is refused; ":8080" passes with an empty host.
            if (const std::string problem = listenProblem(listen); !problem.empty()) {
                throw UsageError{problem};
            }
            request.listen = listen;
        }
        return runServe(request, out);
    };
}

}  // namespace

const std::vector<SubcommandDefinition>& subcommandDefinitions() {
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference and to its rows. The views in a row point at string literals, which last as long;
    // a text assembled at run time would need an owner elsewhere. Each row follows the field order
    // of SubcommandDefinition: name, summary, examples, define.
    static const std::vector<SubcommandDefinition> table = {
        {"export", "write the movies, games and members as UTF-8 files",
         "  merlanto export                      movies.csv, games.csv, members.csv here\n"
         "  merlanto -C /tienda export --output /tmp\n"
         "  merlanto export --format json        movies.json, games.json, members.json\n"
         "  merlanto export --for-spreadsheet    CSV to open in a spreadsheet",
         defineExport},
        {"import", "append the records of a CSV file with the export's columns",
         "  merlanto import movies proveedor.csv\n"
         "  merlanto -C /tienda import members socios.csv\n"
         "  gunzip -c lista.csv.gz | merlanto import games -",
         defineImport},
        {"check", "check that the three files are sound",
         "  merlanto check                       what is wrong, file by file\n"
         "  merlanto check --repair              also remove a torn write at a file's end",
         defineCheck},
        {"history", "print the history of the changes",
         "  merlanto history --movie 7           who had movie 7, and when\n"
         "  merlanto history --member 15 --since 2026-03-01\n"
         "  merlanto history --format json       one JSON object a line, for other programs",
         defineHistory},
        {"overdue", "list the movies and games rented out now, longest out first",
         "  merlanto overdue                     every rental out, with who has it\n"
         "  merlanto overdue --days 3            what has been out three days or more\n"
         "  merlanto overdue --format json       the same for other programs",
         defineOverdue},
        {"report", "the rentals, returns, takings and new records of each day, from the history",
         "  merlanto report                      the whole history, day by day\n"
         "  merlanto report --from 2026-03-01 --to 2026-03-31\n"
         "  merlanto report --html informe.html  also as a page with a chart",
         defineReport},
        {"serve", "serve the catalogue to the customers' browsers, read-only, until stopped",
         "  merlanto serve                       on this machine only, port 8080\n"
         "  merlanto serve --listen 0.0.0.0:8080 open to the shop's network",
         defineServe},
    };
    return table;
}

}  // namespace merlanto
