#include "chain/database_address.h"

#include <libpq-fe.h>

#include <memory>

#include "base/translation.h"

namespace merlanto {

namespace {

// The message's first line, without its end.
std::string_view firstLine(std::string_view text) {
    const std::size_t end = text.find('\n');
    return text.substr(0, end);
}

}  // namespace

std::string databaseAddressProblem(const std::string& address) {
    char* error = nullptr;
    const std::unique_ptr<PQconninfoOption, decltype(&PQconninfoFree)> options(
        PQconninfoParse(address.c_str(), &error), PQconninfoFree);
    if (!options) {
        std::string reason = error != nullptr ? std::string(firstLine(error)) : std::string();
        PQfreemem(error);
        return filled(tr("the --database address cannot be read ({1}); give one such as "
                         "postgresql:///merlanto?host=/run/postgresql"),
                      {reason});
    }
    for (const PQconninfoOption* option = options.get(); option->keyword != nullptr; ++option) {
        if (std::string_view(option->keyword) == "password" && option->val != nullptr &&
            option->val[0] != '\0') {
            return tr("the --database address holds a password: take it out and put it in "
                      "~/.pgpass (or the file PGPASSFILE names), where no one else can read it");
        }
    }
    return {};
}

std::string connectionReason(std::string_view libpqMessage) {
    std::string_view line = firstLine(libpqMessage);
    // "connection to server on socket "/x/.s.PGSQL.5432" failed: No such file or directory"
    if (const std::size_t lead = line.rfind("failed: "); lead != std::string_view::npos) {
        line.remove_prefix(lead + 8);
    }
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r'))
        line.remove_suffix(1);
    if (line.empty()) return tr("no reason given");
    return std::string(line);
}

}  // namespace merlanto
