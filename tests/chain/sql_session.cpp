/*
 * Runs SQL over one libpq connection and hands the answer back as rows of optional strings, an
 * empty optional standing for NULL. The constructor opens the connection or throws, and the
 * destructor closes it. value() goes through query() and keeps only the first cell. fromHex needs
 * no connection: it turns the hex text of a bytea back into bytes.
 */
#include "chain/sql_session.h"

#include <libpq-fe.h>

#include <stdexcept>

namespace merlanto::test {

SqlSession::SqlSession(const std::string& address) : connection_(PQconnectdb(address.c_str())) {
    // libpq returns a connection object even when connecting fails. It must be freed here, since
    // the destructor does not run for a constructor that throws, and its message copied first,
    // since PQfinish frees that too.
    if (PQstatus(connection_) != CONNECTION_OK) {
        const std::string message = PQerrorMessage(connection_);
        PQfinish(connection_);
        connection_ = nullptr;
        throw std::runtime_error("cannot connect to " + address + ": " + message);
    }
    // The server's notices ("drop cascades to ...") are nothing a test reads.
    PQsetNoticeProcessor(
        connection_, [](void*, const char*) {}, nullptr);
}

SqlSession::~SqlSession() {
    if (connection_ != nullptr) PQfinish(connection_);
}

std::vector<SqlRow> SqlSession::query(const std::string& sql,
                                      const std::vector<std::string>& values, bool raw) {
    // These pointers borrow from `values`, so they hold only while that vector is unchanged.
    std::vector<const char*> pointers;
    pointers.reserve(values.size());
    for (const std::string& value : values)
        pointers.push_back(value.c_str());
    // With null types the server infers each parameter's type; null lengths and formats mean C
    // strings in text form.
    PGresult* result = PQexecParams(connection_, sql.c_str(), static_cast<int>(values.size()),
                                    nullptr, pointers.data(), nullptr, nullptr, raw ? 1 : 0);
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        // Copied before PQclear, which frees the text.
        const std::string message = PQresultErrorMessage(result);
        PQclear(result);
        throw std::runtime_error(sql + ": " + message);
    }
    std::vector<SqlRow> rows;
    for (int row = 0; row < PQntuples(result); ++row) {
        SqlRow& cells = rows.emplace_back();
        for (int column = 0; column < PQnfields(result); ++column) {
            if (PQgetisnull(result, row, column) != 0) {
                cells.emplace_back();
            } else {
                // The explicit length keeps zero bytes in a binary value.
                cells.emplace_back(
                    std::string(PQgetvalue(result, row, column),
                                static_cast<std::size_t>(PQgetlength(result, row, column))));
            }
        }
    }
    PQclear(result);
    return rows;
}

std::string SqlSession::value(const std::string& sql, const std::vector<std::string>& values) {
    const std::vector<SqlRow> rows = query(sql, values);
    if (rows.empty() || rows[0].empty() || !rows[0][0]) return "";
    return *rows[0][0];
}

std::string fromHex(const std::string& hex) {
    // "\x4a6F" starts at 2 and gives 4*16+10 = 74 and 6*16+15 = 111, so "Jo".
    std::size_t at = hex.starts_with("\\x") ? 2 : 0;
    auto digit = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        throw std::runtime_error("not a hex digit");
    };
    std::string bytes;
    bytes.reserve((hex.size() - at) / 2);
    for (; at + 1 < hex.size(); at += 2)
        bytes += static_cast<char>(digit(hex[at]) * 16 + digit(hex[at + 1]));
    return bytes;
}

}  // namespace merlanto::test
