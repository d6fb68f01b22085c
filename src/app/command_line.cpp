#include "app/command_line.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <limits>
#include <string>
#include <system_error>

#include <CLI/CLI.hpp>

#include "app/reading_commands.h"
#include "app/subcommands.h"
#include "base/program_end.h"

namespace merlanto {

namespace {

constexpr const char* versionText = "merlanto 1.0";

CLI::Option* addFolderOption(CLI::App& command, std::string& folder) {
    return command
        .add_option("-C", folder, "run in FOLDER, the shop's folder (default: the current one)")
        ->option_text("FOLDER")
        ->check(CLI::ExistingDirectory);
}

// Runs a subcommand in the shop's folder; a file failure is reported, not a crash.
int inFolder(const std::string& folder, const std::function<int()>& body) {
    std::error_code failure;
    std::filesystem::current_path(folder, failure);
    if (failure) {
        std::cerr << "merlanto: cannot enter " << folder << ": " << failure.message() << "\n";
        return 1;
    }
    try {
        return body();
    } catch (const RuntimeError& error) {
        std::cerr << "merlanto: " << failureText(error) << "\n";
        return 1;
    }
}

}  // namespace

std::optional<int> runCommandLine(int argc, char** argv) {
    CLI::App app{
        "Runs a small video-rental shop from a terminal. Without a subcommand it starts "
        "the full screen in the current folder.",
        "merlanto"};
    app.set_version_flag("--version", versionText, "print the version and exit");
    app.require_subcommand(0, 1);
    app.footer(
        "Examples:\n"
        "  merlanto                         the full screen, on the files of this folder\n"
        "  merlanto export -C /tienda       movies.csv, games.csv, members.csv from /tienda\n"
        "  merlanto import movies nuevas.csv\n"
        "  merlanto check --repair\n"
        "  merlanto history --movie 7       who had movie 7, and when\n"
        "  merlanto overdue --days 3        what has been out three days or more, and with whom\n"
        "  merlanto report --from 2026-03-01 --html informe.html\n"
        "  merlanto serve --listen 0.0.0.0:8080   the catalogue for the customers' phones");

    std::string folder = ".";

    ExportRequest exportRequest;
    CLI::App* exportCommand =
        app.add_subcommand("export", "write the movies, games and members as UTF-8 files");
    addFolderOption(*exportCommand, folder);
    exportCommand->add_option("--format", exportRequest.format, "csv (default) or json")
        ->check(CLI::IsMember({"csv", "json"}));
    exportCommand
        ->add_option("--output", exportRequest.outputFolder,
                     "the folder for movies.csv, games.csv and members.csv (default: the shop's)")
        ->option_text("DIR");

    ImportRequest importRequest;
    CLI::App* importCommand =
        app.add_subcommand("import", "append the records of a CSV file with the export's columns");
    addFolderOption(*importCommand, folder);
    importCommand->add_option("kind", importRequest.kind, "movies, games or members")
        ->required()
        ->check(CLI::IsMember({"movies", "games", "members"}));
    importCommand->add_option("file", importRequest.csvFile, "the CSV file")
        ->required()
        ->option_text("FILE.csv");

    CheckRequest checkRequest;
    CLI::App* checkCommand = app.add_subcommand("check", "check that the three files are sound");
    addFolderOption(*checkCommand, folder);
    checkCommand->add_flag("--repair", checkRequest.repair,
                           "remove a torn write at a file's end, keeping a copy in NAME.mto.bak");

    HistoryRequest historyRequest;
    CLI::App* historyCommand = app.add_subcommand("history", "print the history of the changes");
    addFolderOption(*historyCommand, folder);
    CLI::Option* movie =
        historyCommand->add_option("--movie", historyRequest.movie, "only this movie's entries")
            ->option_text("CODE");
    CLI::Option* game =
        historyCommand->add_option("--game", historyRequest.game, "only this game's entries")
            ->option_text("CODE")
            ->check(
                CLI::Range(static_cast<std::int32_t>(std::numeric_limits<std::int16_t>::min()),
                           static_cast<std::int32_t>(std::numeric_limits<std::int16_t>::max())));
    CLI::Option* member = historyCommand
                              ->add_option("--member", historyRequest.member,
                                           "only this member's entries and rentals")
                              ->option_text("CODE");
    movie->excludes(game)->excludes(member);
    game->excludes(member);

    OverdueRequest overdueRequest;
    CLI::App* overdueCommand = app.add_subcommand(
        "overdue", "list the movies and games rented out now, longest out first");
    addFolderOption(*overdueCommand, folder);
    overdueCommand->add_option("--days", overdueRequest.days, "only those out N days or more")
        ->option_text("N")
        ->check(CLI::NonNegativeNumber);
    overdueCommand->add_option("--format", overdueRequest.format, "text (default), csv or json")
        ->check(CLI::IsMember({"text", "csv", "json"}));

    ReportRequest reportRequest;
    CLI::App* reportCommand = app.add_subcommand(
        "report", "the rentals, returns, takings and new records of each day, from the history");
    addFolderOption(*reportCommand, folder);
    const CLI::Validator isDate([](const std::string& date) { return dateProblem(date); },
                                "YYYY-MM-DD");
    reportCommand->add_option("--from", reportRequest.from, "from this day on")
        ->option_text("DATE")
        ->check(isDate);
    reportCommand->add_option("--to", reportRequest.to, "up to this day, included")
        ->option_text("DATE")
        ->check(isDate);
    reportCommand
        ->add_option("--html", reportRequest.htmlFile,
                     "also write the report as one page (chart and tables) to FILE")
        ->option_text("FILE");

    ServeRequest serveRequest;
    CLI::App* serveCommand = app.add_subcommand(
        "serve", "serve the catalogue to the customers' browsers, read-only, until stopped");
    addFolderOption(*serveCommand, folder);
    serveCommand
        ->add_option("--listen", serveRequest.listen,
                     "the address to listen on (default: 127.0.0.1:8080, this machine only)")
        ->option_text("HOST:PORT")
        ->check(CLI::Validator([](const std::string& listen) { return listenProblem(listen); },
                               "HOST:PORT"));

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        if (error.get_exit_code() == 0) {
            // --help or --version
            app.exit(error);
            return 0;
        }
        std::cerr << "merlanto: " << error.what() << "\n"
                  << "Try 'merlanto --help' for more information.\n";
        return 2;
    }

    if (exportCommand->parsed()) return inFolder(folder, [&] { return runExport(exportRequest); });
    if (importCommand->parsed()) return inFolder(folder, [&] { return runImport(importRequest); });
    if (checkCommand->parsed()) return inFolder(folder, [&] { return runCheck(checkRequest); });
    if (historyCommand->parsed()) {
        return inFolder(folder, [&] { return runHistory(historyRequest); });
    }
    if (overdueCommand->parsed())
        return inFolder(folder, [&] { return runOverdue(overdueRequest); });
    if (reportCommand->parsed()) {
        if (reportRequest.from && reportRequest.to && *reportRequest.from > *reportRequest.to) {
            std::cerr << "merlanto: --from " << *reportRequest.from << " is after --to "
                      << *reportRequest.to << "\n";
            return 2;
        }
        return inFolder(folder, [&] { return runReport(reportRequest); });
    }
    if (serveCommand->parsed()) return inFolder(folder, [&] { return runServe(serveRequest); });
    return std::nullopt;
}

}  // namespace merlanto
