// The command-line side that reads the shop from outside the counter, beside counters that keep
// working on it: what is rented out and since when (overdue), what the shop did and took day by
// day (report), and the customers' catalogue on the network (serve). Each runs in the shop's
// folder and returns the exit status.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/command_output.h"

namespace merlanto {

struct OverdueRequest {
    std::optional<std::int64_t> days;  // only those out this many days or more
    std::string format = "text";       // text, csv or json
};

struct ReportRequest {
    std::optional<std::string> from;  // YYYY-MM-DD, both ends included
    std::optional<std::string> to;
    std::string htmlFile;  // also a page there, when given
};

struct ServeRequest {
    std::string listen = "127.0.0.1:8080";
};

// What they print goes through `out`, made printable.
int runOverdue(const OverdueRequest& request, CommandOutput& out);
int runReport(const ReportRequest& request, CommandOutput& out);
int runServe(const ServeRequest& request, CommandOutput& out);

// Why a --listen value is no HOST:PORT (empty when it is one). The host may be a name, an IPv4
// address, an IPv6 address in brackets, or nothing for every address of the machine.
std::string listenProblem(const std::string& listen);

}  // namespace merlanto
