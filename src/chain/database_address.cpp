#include "chain/database_address.h"

#include <libpq-fe.h>

#include <cctype>
#include <memory>

#include "base/translation.h"

namespace merlanto {

namespace {

std::string passwordProblem() {
    return tr(
        "the --database address holds a password: take it out and put it in ~/.pgpass (or "
        "the file PGPASSFILE names), where no one else can read it");
}

// The message's first line, without its end.
std::string_view firstLine(std::string_view text) {
    const std::size_t end = text.find('\n');
    return text.substr(0, end);
}

// Whether the text holds a password in any form libpq takes one: user:password@ in a URL, or a
// password setting. Told before the address is read at all, so that no complaint about an address
// that cannot be read repeats a password in it.
bool holdsPassword(std::string_view address) {
    std::string lower(address);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.find("password=") != std::string::npos) return true;
    for (const std::string_view scheme : {"postgresql://", "postgres://"}) {
        if (!lower.starts_with(scheme)) continue;
        const std::string_view rest = std::string_view(lower).substr(scheme.size());
        const std::string_view authority = rest.substr(0, rest.find_first_of("/?"));
        const std::size_t at = authority.rfind('@');
        if (at != std::string_view::npos &&
            authority.substr(0, at).find(':') != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::string databaseAddressProblem(const std::string& address) {
    if (holdsPassword(address)) return passwordProblem();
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
            return passwordProblem();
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
    // The server's severity word ("FATAL:  database ... does not exist") says nothing to the user.
    for (const std::string_view severity : {"FATAL:", "ERROR:", "PANIC:"}) {
        if (line.starts_with(severity)) line.remove_prefix(severity.size());
    }
    while (!line.empty() && line.front() == ' ')
        line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r'))
        line.remove_suffix(1);
    if (line.empty()) return tr("no reason given");
    return std::string(line);
}

}  // namespace merlanto
