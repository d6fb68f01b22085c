/*
 * Wraps one libpq connection: it opens it within a time limit, runs statements, streams rows out
 * and bulk data in, waits for notifications and turns failures into DatabaseFailure with advice
 * for the user. Results come back in binary form, which SqlRows decodes. After the connection is
 * made, libpq's errors go through Database::fail, which sorts them by SQLSTATE and always throws.
 * The connection does one thing at a time, so a streamed query or a copy must be read or ended
 * before the next statement. Transaction rolls back on destruction unless commit has succeeded.
 */
#include "chain/database.h"

#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "base/translation.h"
#include "chain/database_address.h"

namespace merlanto {

namespace {

// The type libpq is told a bytes parameter has (PostgreSQL's bytea).
constexpr Oid byteaType = 17;

using ResultOwner = std::unique_ptr<PGresult, decltype(&PQclear)>;

// Frees the result when the owner leaves its scope, by a throw too.
ResultOwner owned(PGresult* result) {
    return ResultOwner(result, PQclear);
}

// Gives an empty string for a missing result as well as a missing field; fail counts on this when
// it is called without a result.
std::string fieldOf(const PGresult* result, int field) {
    const char* text = result != nullptr ? PQresultErrorField(result, field) : nullptr;
    return text != nullptr ? std::string(text) : std::string();
}

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// A failed connection as the user should hear of it.
DatabaseFailure connectionFailure(PGconn* connection, const std::string& where) {
    const std::string message = PQerrorMessage(connection);
    const std::string reason = connectionReason(message);
    const std::string user = PQuser(connection) != nullptr ? PQuser(connection) : "";
    const std::string database = PQdb(connection) != nullptr ? PQdb(connection) : "";
    using Kind = DatabaseFailure::Kind;
    // Tested ahead of the "authentication failed" text below, which a wrong password brings too:
    // the advice there is about pg_hba.conf, not about where to put a password.
    if (PQconnectionUsedPassword(connection) != 0 || PQconnectionNeedsPassword(connection) != 0) {
        return {Kind::login,
                filled(tr("the database server refused {1}: {2} (put the user's password in "
                          "~/.pgpass, or in the file PGPASSFILE names, readable by you alone)"),
                       {where, reason})};
    }
    // Both parts are needed, as a missing role is also said not to exist.
    if (contains(message, "database \"") && contains(message, "does not exist")) {
        return {Kind::noDatabase, filled(tr("{1} is not there: {2} (create it: createdb {3})"),
                                         {where, reason, database})};
    }
    if (contains(message, "role \"") && contains(message, "does not exist")) {
        return {Kind::login, filled(tr("the database server has no user {1}: {2} (create it: sudo "
                                       "-u postgres createuser --createdb {3})"),
                                    {user, reason, user})};
    }
    if (contains(message, "authentication failed") || contains(message, "no pg_hba.conf entry")) {
        return {Kind::login, filled(tr("the database server refused {1}: {2} (its administrator "
                                       "decides who may log in, in pg_hba.conf)"),
                                    {where, reason})};
    }
    // Whatever matched none of the above is taken for a server that cannot be reached; the reason
    // in the message still carries libpq's own words.
    return {Kind::unreachable,
            filled(tr("cannot reach {1}: {2} (is the PostgreSQL server running there? On this "
                      "machine: sudo systemctl start postgresql)"),
                   {where, reason})};
}

// The texts of its own an encoding may not hold: texts go in and out as UTF-8, which a database
// in another encoding (LATIN1, say) would have to convert, and could not for every glyph.
bool encodingTakesUtf8(const char* encoding) {
    // SQL_ASCII passes because the server does no conversion with it: the UTF-8 bytes are kept as
    // they come. An encoding the server did not report is refused.
    return encoding != nullptr &&
           (std::strcmp(encoding, "UTF8") == 0 || std::strcmp(encoding, "SQL_ASCII") == 0);
}

// Put together from what libpq made of the address and its defaults, not from the address itself,
// so a password written there does not appear in messages. Host and user are left out when libpq
// has none.
std::string describeWhere(PGconn* connection) {
    const char* database = PQdb(connection);
    const char* host = PQhost(connection);
    const char* user = PQuser(connection);
    const std::string_view name = database != nullptr ? database : "";
    const bool hasHost = host != nullptr && host[0] != '\0';
    const bool hasUser = user != nullptr && user[0] != '\0';
    if (hasHost && hasUser) return filled(tr("the database {1} on {2} as {3}"), {name, host, user});
    if (hasHost) return filled(tr("the database {1} on {2}"), {name, host});
    if (hasUser) return filled(tr("the database {1} as {2}"), {name, user});
    return filled(tr("the database {1}"), {name});
}

std::int64_t bigEndian(const char* bytes, int length) {
    std::uint64_t value = 0;
    for (int i = 0; i < length; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    // Sign-extend the shorter integers.
    if (length < 8) {
        // Two bytes FF FE give 65534; flipping the sign bit 32768 makes 32766, and taking 32768
        // away leaves -2. A positive 5 becomes 32773 and then 5 again. Eight bytes need none of
        // this, as the cast to a signed type is enough.
        const std::uint64_t sign = std::uint64_t{1} << (8 * length - 1);
        value = (value ^ sign) - sign;
    }
    return static_cast<std::int64_t>(value);
}

}  // namespace

// Kept with its length, so zero bytes inside survive; the flag makes run send it in binary form as
// bytea.
SqlValue SqlValue::bytes(std::span<const std::uint8_t> bytes) {
    SqlValue value;
    value.data_.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    value.isBytes_ = true;
    return value;
}

// The flag, not the empty data, makes it NULL: run passes a null pointer for it, while an empty
// text is sent as an empty text.
SqlValue SqlValue::null() {
    SqlValue value;
    value.isNull_ = true;
    return value;
}

// Takes the result over and clears it at the end, so the caller must not.
SqlRows::SqlRows(PGresult* result) : result_(result, PQclear) {}

int SqlRows::size() const {
    return PQntuples(result_.get());
}

bool SqlRows::isNull(int row, int column) const {
    return PQgetisnull(result_.get(), row, column) != 0;
}

// Reads the binary form of smallint, integer, bigint and boolean columns, whatever their width.
// NULL becomes 0, so a caller to whom the two differ must ask isNull first.
std::int64_t SqlRows::integer(int row, int column) const {
    if (isNull(row, column)) return 0;
    return bigEndian(PQgetvalue(result_.get(), row, column),
                     PQgetlength(result_.get(), row, column));
}

bool SqlRows::truth(int row, int column) const {
    return integer(row, column) != 0;
}

// The view points into the result and is good only while this SqlRows lives. NULL comes out as an
// empty text.
std::string_view SqlRows::text(int row, int column) const {
    return {PQgetvalue(result_.get(), row, column),
            static_cast<std::size_t>(PQgetlength(result_.get(), row, column))};
}

// Binary results carry bytea as raw bytes, so there is no hex form to decode.
std::span<const std::uint8_t> SqlRows::bytes(int row, int column) const {
    const std::string_view data = text(row, column);
    return {reinterpret_cast<const std::uint8_t*>(data.data()), data.size()};
}

Database::Database(const std::string& address, std::string_view purpose) {
    if (const std::string problem = databaseAddressProblem(address); !problem.empty()) {
        throw DatabaseFailure(DatabaseFailure::Kind::address, problem);
    }
    const std::string application(purpose);
    // Settings before the address are the program's defaults, which the address may change;
    // those after it hold whatever it says.
    const std::array<const char*, 6> keywords = {"connect_timeout", "application_name", "options",
                                                 "dbname",          "client_encoding",  nullptr};
    // The whole address goes in as dbname: the 1 that ends the PQconnectStartParams call lets
    // libpq take it apart when it is a connection string or URI.
    const std::array<const char*, 6> values = {
        "10",   application.c_str(), "-c client_min_messages=warning", address.c_str(), "UTF8",
        nullptr};
    // Made step by step, so that the server's notices are kept from standard error from the start
    // (a warning as it shuts down, say, would stand beside the program's own one-line message);
    // what matters comes as an error.
    connection_ = PQconnectStartParams(keywords.data(), values.data(), 1);
    // Null only when libpq could not even allocate the connection; other early failures give a
    // connection whose status is bad, which connected() finds.
    if (connection_ == nullptr) {
        throw DatabaseFailure(DatabaseFailure::Kind::other, tr("out of memory"));
    }
    PQsetNoticeProcessor(
        connection_, [](void*, const char*) {}, nullptr);
    if (!connected()) {
        // Still under way: the server took too long to answer.
        DatabaseFailure failure =
            PQstatus(connection_) == CONNECTION_BAD
                ? connectionFailure(connection_, describeWhere(connection_))
                : DatabaseFailure(DatabaseFailure::Kind::unreachable,
                                  filled(tr("cannot reach {1}: it does not answer (is the "
                                            "PostgreSQL server running there, and the network "
                                            "up?)"),
                                         {describeWhere(connection_)}));
        // Closed by hand because the destructor does not run for an object whose constructor
        // throws. The failure is built beforehand, as its text is read from the connection.
        PQfinish(connection_);
        connection_ = nullptr;
        throw failure;
    }
    // The server reports this setting while connecting, so no query is needed.
    const char* encoding = PQparameterStatus(connection_, "server_encoding");
    if (!encodingTakesUtf8(encoding)) {
        DatabaseFailure failure(
            DatabaseFailure::Kind::schema,
            filled(tr("{1} keeps its texts in {2}, which cannot hold every character of a shop; "
                      "use a database made with: createdb -E UTF8 -T template0 {3}"),
                   {where(), encoding != nullptr ? encoding : "?", PQdb(connection_)}));
        PQfinish(connection_);
        connection_ = nullptr;
        throw failure;
    }
}

// Drives libpq's step-by-step connecting until it succeeds, fails or runs out of time. False
// covers the last two; the constructor tells them apart by whether the status is CONNECTION_BAD.
bool Database::connected() {
    // The time a connection may take, as the address says (connect_timeout) or ten seconds.
    std::chrono::seconds patience{10};
    if (PQconninfoOption* options = PQconninfo(connection_)) {
        for (const PQconninfoOption* option = options; option->keyword != nullptr; ++option) {
            if (std::string_view(option->keyword) == "connect_timeout" && option->val != nullptr) {
                const int given = std::atoi(option->val);
                // A given 1 becomes 2 and 30 stays 30; zero, a negative number or text that is no
                // number leaves the ten seconds.
                if (given > 0) patience = std::chrono::seconds(std::max(given, 2));
            }
        }
        PQconninfoFree(options);
    }
    const auto giveUp = std::chrono::steady_clock::now() + patience;
    // libpq asks that the first wait be for writing, as if PQconnectPoll had already said so.
    PostgresPollingStatusType state = PGRES_POLLING_WRITING;
    while (PQstatus(connection_) != CONNECTION_BAD) {
        if (state == PGRES_POLLING_OK) return true;
        if (state == PGRES_POLLING_FAILED) return false;
        // Worked out anew on each pass, so the limit holds for the whole connection and not for
        // each step.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            giveUp - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        // The socket is asked for each time, since libpq may open another one as it goes on to the
        // next address of a host.
        pollfd socket{PQsocket(connection_),
                      static_cast<short>(state == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        if (::poll(&socket, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) return false;
        state = PQconnectPoll(connection_);
    }
    return false;
}

Database::~Database() {
    if (connection_ != nullptr) PQfinish(connection_);
}

std::string Database::where() const {
    return describeWhere(connection_);
}

std::string Database::user() const {
    const char* user = PQuser(connection_);
    return user != nullptr ? user : "";
}

// Tells what libpq already knows, without asking the server: a connection that broke while idle
// shows only after a call that used it.
bool Database::lost() const {
    return PQstatus(connection_) != CONNECTION_OK;
}

// Takes over the result, which may be null, and always throws, so callers put nothing after it
// that has to run.
void Database::fail(PGresult* result, std::string_view sql) const {
    const ResultOwner owner = owned(result);
    using Kind = DatabaseFailure::Kind;
    const std::string state = fieldOf(result, PG_DIAG_SQLSTATE);
    // A failure without the server's code is the client's own: the connection went; and the
    // codes of a server going away or not taking connections say the same.
    if (lost() || state.empty() || state.starts_with("08") || state == "57P01" ||
        state == "57P02" || state == "57P03") {
        throw DatabaseFailure(Kind::unreachable,
                              filled(tr("lost the connection to {1}: {2}"),
                                     {where(), connectionReason(PQerrorMessage(connection_))}));
    }
    std::string primary = fieldOf(result, PG_DIAG_MESSAGE_PRIMARY);
    if (primary.empty()) primary = connectionReason(PQerrorMessage(connection_));
    // Insufficient privilege: the user may not read or write Merlanto's tables.
    if (state == "42501") {
        throw DatabaseFailure(Kind::rights,
                              filled(tr("{1} may not do this: {2}"), {where(), primary}), primary);
    }
    // The statement's first words tell a developer which one it was.
    const std::string_view lead = sql.substr(0, sql.find_first_of("(\n"));
    // The lead stops before the first parenthesis or line break: for the CREATE TABLE of
    // merlanto.shops it is "CREATE TABLE merlanto.shops " without the columns. A statement with
    // neither is shown whole.
    throw DatabaseFailure(Kind::other, filled(tr("{1} refused {2}: {3}"), {where(), lead, primary}),
                          primary);
}

// Parameters other than bytes go as text with type 0, which leaves the server to infer the type
// from the statement; that is how a number can fill an integer column. The arrays point into
// values, so nothing there may change before the call returns.
SqlRows Database::run(std::string_view sql, const SqlValues& values) {
    std::vector<const char*> data;
    std::vector<int> lengths;
    std::vector<int> formats;
    std::vector<Oid> types;
    for (const SqlValue& value : values) {
        data.push_back(value.isNull() ? nullptr : value.data().c_str());
        lengths.push_back(static_cast<int>(value.data().size()));
        formats.push_back(value.isBytes() ? 1 : 0);
        types.push_back(value.isBytes() ? byteaType : 0);
    }
    // libpq wants a text ended by a zero, which a string_view does not promise.
    const std::string statement(sql);
    PGresult* result = PQexecParams(connection_, statement.c_str(), static_cast<int>(values.size()),
                                    types.data(), data.data(), lengths.data(), formats.data(), 1);
    const ExecStatusType status = PQresultStatus(result);
    // Anything but these two statuses throws, so a caller that gets rows back knows the statement
    // succeeded.
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) fail(result, sql);
    return SqlRows(result);
}

// Hands over one row at a time, so an answer of any length takes little memory. The action must
// not use this Database, whose connection is still busy with the answer, and must copy what it
// wants to keep, as each row is freed after its call.
void Database::forEachRow(std::string_view sql, const SqlValues& values,
                          const std::function<void(const SqlRows& row)>& action) {
    std::vector<const char*> data;
    std::vector<int> lengths;
    std::vector<int> formats;
    std::vector<Oid> types;
    for (const SqlValue& value : values) {
        data.push_back(value.isNull() ? nullptr : value.data().c_str());
        lengths.push_back(static_cast<int>(value.data().size()));
        formats.push_back(value.isBytes() ? 1 : 0);
        types.push_back(value.isBytes() ? byteaType : 0);
    }
    const std::string statement(sql);
    if (PQsendQueryParams(connection_, statement.c_str(), static_cast<int>(values.size()),
                          types.data(), data.data(), lengths.data(), formats.data(), 1) == 0) {
        fail(nullptr, sql);
    }
    // Has to come right after sending and before the first PQgetResult; otherwise libpq would
    // gather the whole answer in memory.
    PQsetSingleRowMode(connection_);
    // The answer is read to its end whatever happens, so the connection can take the next
    // statement; the first failure is the one told.
    PGresult* failed = nullptr;
    std::exception_ptr actionFailure;
    while (PGresult* result = PQgetResult(connection_)) {
        const ExecStatusType status = PQresultStatus(result);
        if (status == PGRES_SINGLE_TUPLE && failed == nullptr && !actionFailure) {
            const SqlRows row(result);
            try {
                action(row);
            } catch (...) {
                // Held back rather than let through, since leaving the loop here would leave rows
                // unread on the connection. The rows that follow are read and dropped without
                // calling the action.
                actionFailure = std::current_exception();
            }
        } else if (status != PGRES_SINGLE_TUPLE && status != PGRES_TUPLES_OK && failed == nullptr) {
            // Not cleared here: fail reads its fields after the loop and then frees it.
            failed = result;
        } else {
            // Also takes the empty PGRES_TUPLES_OK result that ends a row-by-row answer.
            PQclear(result);
        }
    }
    if (failed != nullptr) fail(failed, sql);
    if (actionFailure) std::rethrow_exception(actionFailure);
}

// From here until endCopy or abandonCopy the connection takes copy data only, not statements.
void Database::beginCopy(std::string_view sql) {
    const std::string statement(sql);
    PGresult* result = PQexec(connection_, statement.c_str());
    if (PQresultStatus(result) != PGRES_COPY_IN) fail(result, sql);
    PQclear(result);
}

void Database::sendCopy(std::string_view bytes) {
    if (bytes.empty()) return;
    if (PQputCopyData(connection_, bytes.data(), static_cast<int>(bytes.size())) != 1) {
        fail(nullptr, "COPY");
    }
}

// Sending the end does not mean the rows were accepted: the server's verdict on the whole copy
// comes in the results, which are read until none is left so that the connection is free again.
void Database::endCopy() {
    if (PQputCopyEnd(connection_, nullptr) != 1) fail(nullptr, "COPY");
    PGresult* failed = nullptr;
    while (PGresult* result = PQgetResult(connection_)) {
        if (PQresultStatus(result) != PGRES_COMMAND_OK && failed == nullptr) {
            failed = result;
        } else {
            PQclear(result);
        }
    }
    if (failed != nullptr) fail(failed, "COPY");
}

// The text given to PQputCopyEnd is what makes the server fail the copy; endCopy passes null there
// to end it normally. Nothing is thrown, as CopyRows calls this from its destructor.
void Database::abandonCopy() {
    // The server answers with the failure it was asked for; the connection is then ready for
    // the rollback. Nothing of the copy is kept either way.
    if (PQputCopyEnd(connection_, "abandoned") != 1) return;
    while (PGresult* result = PQgetResult(connection_))
        PQclear(result);
}

// True when at least one notification has come; all those waiting are taken at once, so a burst
// counts as one. The caller must have run LISTEN on this connection before.
bool Database::waitForNotification(std::chrono::milliseconds timeout) {
    auto takeNotifications = [this] {
        if (PQconsumeInput(connection_) == 0) fail(nullptr, "LISTEN");
        bool any = false;
        while (PGnotify* notification = PQnotifies(connection_)) {
            any = true;
            PQfreemem(notification);
        }
        return any;
    };
    // Looked for before waiting, because libpq may have read a notification along with an earlier
    // statement's answer, and the socket would then show nothing.
    if (takeNotifications()) return true;
    pollfd socket{PQsocket(connection_), POLLIN, 0};
    const int ready = ::poll(&socket, 1, static_cast<int>(timeout.count()));
    // A wait cut short by a signal counts as nothing having come, so false may be given before the
    // time is up.
    if (ready <= 0) return false;
    // The socket may have become readable for something else, which gives false here; a closed
    // connection throws.
    return takeNotifications();
}

Transaction::Transaction(Database& database, std::string_view begin) : database_(database) {
    database_.run(begin);
}

Transaction::~Transaction() {
    // With the connection gone there is nobody to send a rollback to, and the server drops the
    // open transaction itself.
    if (!open_ || database_.lost()) return;
    // A rollback that fails leaves the server to roll back when the connection ends; the
    // failure that brought us here is the one the user hears of.
    try {
        database_.run("ROLLBACK");
    } catch (const DatabaseFailure&) {
        return;
    }
}

void Transaction::commit() {
    database_.run("COMMIT");
    // Reached only when COMMIT did not throw; after a failed one the destructor still tries to
    // roll back.
    open_ = false;
}

}  // namespace merlanto
