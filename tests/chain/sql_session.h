// The tests' own way into the database, straight through libpq and apart from the program's
// code: statements with their values as parameters, and every answer as text (a bytea as its hex
// form), so that a check reads the database as a person with psql would.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct pg_conn;

namespace merlanto::test {

using SqlRow = std::vector<std::optional<std::string>>;

class SqlSession {
  public:
    explicit SqlSession(const std::string& address);
    ~SqlSession();
    SqlSession(const SqlSession&) = delete;
    SqlSession& operator=(const SqlSession&) = delete;

    // Throws std::runtime_error with the server's message when the statement fails. With `raw`,
    // every value comes in the server's binary form: a text or bytea as its bytes (select other
    // columns as ::text).
    std::vector<SqlRow> query(const std::string& sql, const std::vector<std::string>& values = {},
                              bool raw = false);
    // The one value of a one-row, one-column answer ("" for NULL or no row).
    std::string value(const std::string& sql, const std::vector<std::string>& values = {});

  private:
    pg_conn* connection_ = nullptr;
};

// Bytes from their hex form ("\\x00ff" as psql shows a bytea, or plain "00ff").
std::string fromHex(const std::string& hex);

}  // namespace merlanto::test
