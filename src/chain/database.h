// One connection to the chain's PostgreSQL database, the only place that speaks to libpq. Every
// statement goes with its values as parameters (never spliced into the SQL text), and bulk rows go
// through COPY; results come in binary form. A failure is a DatabaseFailure whose message is one
// line for the user: what failed, where, and what to do.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct pg_conn;
struct pg_result;

namespace merlanto {

struct DatabaseFailure : std::runtime_error {
    enum class Kind {
        address,      // the address cannot be read, or holds a password
        unreachable,  // no server there, or it went away
        login,        // the server refused the user or the password
        noDatabase,   // no database of that name
        rights,       // the user may not do what was asked
        schema,       // the database's tables are not ones this program can use
        busy,         // another publisher holds the shop
        other,
    };
    DatabaseFailure(Kind what, const std::string& message, std::string serverWords = {})
        : std::runtime_error(message), kind(what), reason(std::move(serverWords)) {}
    Kind kind;
    // The server's own words for it, when it gave any.
    std::string reason;
};

// A value sent with a statement: a text, a number (sent as its decimal text), raw bytes (bytea)
// or NULL.
class SqlValue {
  public:
    SqlValue(std::string_view text) : data_(text) {}
    SqlValue(const std::string& text) : data_(text) {}
    SqlValue(const char* text) : data_(text) {}
    SqlValue(std::int64_t number) : data_(std::to_string(number)) {}
    SqlValue(int number) : data_(std::to_string(number)) {}
    SqlValue(bool truth) : data_(truth ? "t" : "f") {}
    static SqlValue bytes(std::span<const std::uint8_t> bytes);
    static SqlValue null();

    const std::string& data() const { return data_; }
    bool isNull() const { return isNull_; }
    bool isBytes() const { return isBytes_; }

  private:
    SqlValue() = default;
    std::string data_;
    bool isNull_ = false;
    bool isBytes_ = false;
};

using SqlValues = std::vector<SqlValue>;

// The rows a statement gave, in binary form; a column is read by its number.
class SqlRows {
  public:
    explicit SqlRows(pg_result* result);
    int size() const;
    bool isNull(int row, int column) const;
    // An int2, int4, int8 or boolean column.
    std::int64_t integer(int row, int column) const;
    bool truth(int row, int column) const;
    // A text or bytea column's bytes; valid while these rows live.
    std::string_view text(int row, int column) const;
    std::span<const std::uint8_t> bytes(int row, int column) const;

  private:
    std::shared_ptr<pg_result> result_;
};

class Database {
  public:
    // Connects to the database an address names (see database_address.h); `purpose` names this
    // program's connection on the server ("merlanto publish").
    Database(const std::string& address, std::string_view purpose);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // "the database merlanto on /run/postgresql as ana", for messages.
    std::string where() const;
    std::string user() const;

    SqlRows run(std::string_view sql, const SqlValues& values = {});
    // The rows one at a time, each handed over before the next arrives, so a large answer costs
    // no more memory than a row.
    void forEachRow(std::string_view sql, const SqlValues& values,
                    const std::function<void(const SqlRows& row)>& action);

    // COPY ... FROM STDIN (FORMAT binary): begins it; then send() the rows' bytes (copy_rows.h)
    // and end it with endCopy(), or abandonCopy() to give it up (the statement then fails).
    void beginCopy(std::string_view sql);
    void sendCopy(std::string_view bytes);
    void endCopy();
    void abandonCopy();

    // Waits up to `timeout` for a notification on a channel this connection LISTENs to; true
    // when one came.
    bool waitForNotification(std::chrono::milliseconds timeout);

    // Whether the connection is gone (the server stopped or the network cut).
    bool lost() const;

  private:
    // Completes the connection begun; false when it failed or took too long.
    bool connected();
    [[noreturn]] void fail(pg_result* result, std::string_view sql) const;

    pg_conn* connection_ = nullptr;
};

// A transaction that is rolled back unless committed, on every way out.
class Transaction {
  public:
    // "BEGIN" or, say, "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY".
    explicit Transaction(Database& database, std::string_view begin = "BEGIN");
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();

  private:
    Database& database_;
    bool open_ = true;
};

}  // namespace merlanto
