// The command-line side of the program: what each subcommand is asked to do, and the
// procedures that do it on the shop's folder (the current folder when they run). Each returns
// the exit status: 0 done and sound, 1 a problem found or a file failure.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/command_output.h"
#include "base/program_end.h"

namespace merlanto {

struct ExportRequest {
    std::string format = "csv";  // csv or json
    std::string outputFolder;    // empty: the shop's folder
    bool forSpreadsheet = false;
};

struct ImportRequest {
    std::string kind;     // movies, games or members
    std::string csvFile;  // "-" for the standard input
};

struct CheckRequest {
    bool repair = false;
};

struct HistoryRequest {
    std::optional<std::int32_t> movie;
    std::optional<std::int32_t> game;
    std::optional<std::int32_t> member;
    std::string since;  // YYYY-MM-DD, or empty
    std::string until;
    bool asJson = false;
};

int runExport(const ExportRequest& request, CommandOutput& out);
int runImport(const ImportRequest& request, CommandOutput& out);
int runCheck(const CheckRequest& request, CommandOutput& out);
int runHistory(const HistoryRequest& request, CommandOutput& out);

// "cannot open nuevas.mto: file not found (error 2)" for an I/O-error stop.
std::string failureText(const RuntimeError& error);

}  // namespace merlanto
