// The command-line side of the program: what each subcommand is asked to do, and the
// procedures that do it on the shop's folder (the current folder when they run). Each returns
// the exit status: 0 done and sound, 1 a problem found or a file failure.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/program_end.h"

namespace merlanto {

struct ExportRequest {
    std::string format = "csv";  // csv or json
    std::string outputFolder = ".";
};

struct ImportRequest {
    std::string kind;  // movies, games or members
    std::string csvFile;
};

struct CheckRequest {
    bool repair = false;
};

struct HistoryRequest {
    std::optional<std::int32_t> movie;
    std::optional<std::int32_t> game;
    std::optional<std::int32_t> member;
};

int runExport(const ExportRequest& request);
int runImport(const ImportRequest& request);
int runCheck(const CheckRequest& request);
int runHistory(const HistoryRequest& request);

// "cannot open nuevas.mto: file not found (error 2)" for an I/O-error stop.
std::string failureText(const RuntimeError& error);

}  // namespace merlanto
