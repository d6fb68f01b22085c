// The address of the chain's database as the user gives it: anything libpq takes (a URL such as
// postgresql:///merlanto?host=/run/postgresql, or "dbname=merlanto host=..."), or nothing, for the
// PGDATABASE, PGHOST... settings of the environment. A password never belongs in it: it would show
// in the process list and the shell's history; libpq's ~/.pgpass (or PGPASSFILE) holds it.
#pragma once

#include <string>
#include <string_view>

namespace merlanto {

// Why the address cannot be used, in one line for the user; empty when it can. The address itself
// is never repeated, as it may hold a secret.
std::string databaseAddressProblem(const std::string& address);

// What to tell the user after a failed connection, from libpq's message: the reason in a few
// words (the first line, without the "connection to server ... failed:" lead).
std::string connectionReason(std::string_view libpqMessage);

}  // namespace merlanto
