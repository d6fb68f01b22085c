/*
 * Brings the chain's tables to the version this program knows, or tells a reader whether they are
 * there at that version. Each entry point starts from versionThere, which gives 0 for a database
 * without tables. Only prepareChainSchema writes: it takes a lock, looks at the version again and
 * runs the missing steps in one transaction, so that tables and version number change together or
 * not at all. checkChainSchema and chainTablesThere only read, and differ in how they answer when
 * there are no tables yet.
 */
#include "chain/chain_schema.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/translation.h"
#include "chain/database.h"

namespace merlanto {

namespace {

// The statements that bring the tables from one version to the next: the first entry makes
// version 1 from nothing. A later version adds its entry here and never changes an earlier one.
const std::vector<std::vector<std::string_view>>& migrations() {
    // Entry n - 1 leads from version n - 1 to version n, so there must be as many entries as
    // chainSchemaVersion says, or the loop in prepareChainSchema would index past the end. Each
    // string holds a single statement, because Database::run sends it through PQexecParams, which
    // takes no more than one. The last statement of the first entry puts in the one row, at 0,
    // that the UPDATE after the step then sets to 1; without that row the UPDATE would change
    // nothing.
    static const std::vector<std::vector<std::string_view>> steps = {
        {
            "CREATE SCHEMA IF NOT EXISTS merlanto",
            "CREATE TABLE merlanto.schema_version (version integer NOT NULL)",
            "CREATE TABLE merlanto.shops ("
            " id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,"
            " name text NOT NULL UNIQUE,"
            " folder_key text NOT NULL,"
            " folder text NOT NULL,"
            " host text NOT NULL,"
            " serial bigint NOT NULL DEFAULT 0,"
            " history integer NOT NULL DEFAULT 1,"
            " registered_at timestamptz NOT NULL DEFAULT now(),"
            " published_at timestamptz)",
            "CREATE TABLE merlanto.record_files ("
            " shop_id bigint NOT NULL REFERENCES merlanto.shops (id),"
            " file text NOT NULL,"
            " present boolean NOT NULL,"
            " records bigint NOT NULL,"
            " digests bytea NOT NULL,"
            " PRIMARY KEY (shop_id, file))",
            "CREATE TABLE merlanto.movies ("
            " shop_id bigint NOT NULL, record bigint NOT NULL, published bigint NOT NULL,"
            " code integer NOT NULL, title text NOT NULL, year integer NOT NULL,"
            " genre text NOT NULL, duration text NOT NULL, director text NOT NULL,"
            " \"cast\" text NOT NULL, rating integer NOT NULL, quantity text NOT NULL,"
            " price integer NOT NULL, return_date integer NOT NULL, renter integer NOT NULL,"
            " status text NOT NULL, bytes bytea NOT NULL,"
            " PRIMARY KEY (shop_id, record))",
            "CREATE INDEX movies_published ON merlanto.movies (shop_id, published)",
            "CREATE TABLE merlanto.games ("
            " shop_id bigint NOT NULL, record bigint NOT NULL, published bigint NOT NULL,"
            " code smallint NOT NULL, name text NOT NULL, console text NOT NULL,"
            " price smallint NOT NULL, quantity smallint NOT NULL, status text NOT NULL,"
            " bytes bytea NOT NULL,"
            " PRIMARY KEY (shop_id, record))",
            "CREATE INDEX games_published ON merlanto.games (shop_id, published)",
            "CREATE TABLE merlanto.members ("
            " shop_id bigint NOT NULL, record bigint NOT NULL, published bigint NOT NULL,"
            " code integer NOT NULL, name text NOT NULL, dni integer NOT NULL,"
            " address text NOT NULL, phone integer NOT NULL, bytes bytea NOT NULL,"
            " PRIMARY KEY (shop_id, record))",
            "CREATE TABLE merlanto.histories ("
            " shop_id bigint NOT NULL REFERENCES merlanto.shops (id),"
            " history integer NOT NULL,"
            " started_at timestamptz NOT NULL DEFAULT now(),"
            " reason text NOT NULL,"
            " present boolean NOT NULL DEFAULT false,"
            " lines bigint NOT NULL DEFAULT 0,"
            " end_offset bigint NOT NULL DEFAULT 0,"
            " last_line_start bigint NOT NULL DEFAULT 0,"
            " last_line_digest bytea NOT NULL DEFAULT '',"
            " tail bytea NOT NULL DEFAULT '',"
            " PRIMARY KEY (shop_id, history))",
            "CREATE TABLE merlanto.history_lines ("
            " shop_id bigint NOT NULL, history integer NOT NULL, line bigint NOT NULL,"
            " text text, bytes bytea,"
            " CHECK ((text IS NULL) <> (bytes IS NULL)),"
            " PRIMARY KEY (shop_id, history, line))",
            "INSERT INTO merlanto.schema_version (version) VALUES (0)",
        },
    };
    return steps;
}

// The version of the tables there, or 0 when there are none.
std::int64_t versionThere(Database& database) {
    // to_regclass gives NULL for a table that does not exist, where naming the table in a query
    // would be an error and, inside prepareChainSchema's transaction, would spoil everything after
    // it.
    const SqlRows found = database.run("SELECT to_regclass('merlanto.schema_version') IS NOT NULL");
    if (!found.truth(0, 0)) return 0;
    // An aggregate without GROUP BY gives one row even from an empty table; its NULL is then read
    // as 0 by SqlRows::integer.
    const SqlRows version = database.run("SELECT max(version) FROM merlanto.schema_version");
    return version.integer(0, 0);
}

// Built here and thrown by the caller, so that publisher and readers tell of newer tables in the
// same words.
DatabaseFailure newerSchema(Database& database, std::int64_t version) {
    return DatabaseFailure(
        DatabaseFailure::Kind::schema,
        filled(tr("{1} holds Merlanto's tables at version {2}, newer than this program's {3}: "
                  "use a newer merlanto with it"),
               {database.where(), std::to_string(version), std::to_string(chainSchemaVersion)}));
}

}  // namespace

// The first look takes no lock and opens no transaction, which keeps the usual case, tables
// already up to date, to two short queries. Its answer serves only to leave early; what is to be
// done is decided by the second look, under the lock.
void prepareChainSchema(Database& database) {
    if (versionThere(database) == chainSchemaVersion) return;
    try {
        Transaction transaction(database);
        // One publisher at a time makes or changes the tables; the others wait and then find
        // them made.
        database.run("SELECT pg_advisory_xact_lock(hashtext('merlanto'), 0)");
        // Read again because another publisher may have made the tables between the first look and
        // the lock. In that case version equals chainSchemaVersion, the loop below has no pass,
        // and an empty transaction is committed.
        const std::int64_t version = versionThere(database);
        if (version > chainSchemaVersion) throw newerSchema(database, version);
        // From an empty database version is 0, so next is 1: the statements of migrations()[0]
        // run, then the version becomes 1 and the loop ends.
        for (std::int64_t next = version + 1; next <= chainSchemaVersion; ++next) {
            for (const std::string_view statement :
                 migrations()[static_cast<std::size_t>(next - 1)]) {
                database.run(statement);
            }
            // No WHERE is needed, as the table holds a single row. Written after each step in the
            // same transaction, so a step that fails takes its version number back with it.
            database.run("UPDATE merlanto.schema_version SET version = $1", {next});
        }
        // Also frees the advisory lock, which lasts as long as the transaction. A throw before
        // this point makes the Transaction's destructor roll back.
        transaction.commit();
    } catch (const DatabaseFailure& failure) {
        // The transaction has been rolled back by now, since it was destroyed on leaving the try
        // block. Only a lack of rights gets the longer advice; other failures, the one for newer
        // tables among them, pass on unchanged.
        if (failure.kind != DatabaseFailure::Kind::rights) throw;
        const std::string user = database.user();
        throw DatabaseFailure(
            DatabaseFailure::Kind::rights,
            filled(tr("the database user {1} may not create Merlanto's tables in {2} ({3}); its "
                      "owner can allow it (GRANT CREATE ON DATABASE ... TO {1}), or give the "
                      "user a database of its own (createdb)"),
                   {user, database.where(), failure.reason}));
    }
}

// Version 0 is the one case answered with false, since a later publication can cure it by itself;
// any other version but this program's throws.
bool chainTablesThere(Database& database) {
    const std::int64_t version = versionThere(database);
    if (version == 0) return false;
    if (version > chainSchemaVersion) throw newerSchema(database, version);
    if (version < chainSchemaVersion) {
        throw DatabaseFailure(
            DatabaseFailure::Kind::schema,
            filled(
                tr("{1} holds Merlanto's tables at version {2}, older than this program's "
                   "{3}: a merlanto publish of this version brings them forward"),
                {database.where(), std::to_string(version), std::to_string(chainSchemaVersion)}));
    }
    return true;
}

// For a reader that cannot wait: the false of chainTablesThere becomes a failure that names the
// command to run first.
void checkChainSchema(Database& database) {
    if (!chainTablesThere(database)) {
        throw DatabaseFailure(
            DatabaseFailure::Kind::schema,
            filled(tr("no shop has been published to {1} yet (merlanto publish does it)"),
                   {database.where()}));
    }
}

}  // namespace merlanto
