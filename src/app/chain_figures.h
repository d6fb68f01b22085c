// The chain's figures on the command line: report --database and overdue --database, over every
// shop published to the database or the ones named, each row with the shop it is about. Each
// shop's figures are the shop's own report and overdue list, computed from its published history
// and records, so the chain's add up to the shops' own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/command_output.h"
#include "reading/shop_report.h"

namespace merlanto {

struct ChainFigures {
    std::string address;             // the database's, as libpq takes it
    std::vector<std::string> shops;  // none: every shop
};

int runChainReport(const ChainFigures& chain, const ReportPeriod& period,
                   const std::optional<std::string>& htmlFile, CommandOutput& out);

enum class ChainListing { text, csv, json };

int runChainOverdue(const ChainFigures& chain, std::optional<std::int64_t> days,
                    ChainListing format, CommandOutput& out);

}  // namespace merlanto
