// What publish says when it cannot publish: a wrong address, a server that is not there, a login
// refused, a database it may not make its tables in, tables newer than the program, a database
// that cannot hold every character. Each is one line saying what, where and what to do, status 1,
// and the folder as it was. A password is never taken on the command line, nor ever printed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "chain/chain_test.h"

namespace merlanto::test {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::Not;

class PublishFaults : public ChainTest {
  protected:
    PublishFaults() : shop_(folder("centro")) { writeShop(shop_, 3, 1, 2, 4); }

    struct Folder {
        std::vector<std::string> files;
        std::string movies;
        std::string history;
        bool operator==(const Folder&) const = default;
    };
    Folder asItIs() const {
        return {filesIn(shop_), bytesIn(shop_ / "nuevas.mto"), bytesIn(shop_ / "merlanto.log")};
    }

    // Publishes to `where` and expects one line on standard error holding `expected`, status 1,
    // and the folder untouched.
    void expectRefusal(const std::string& where, const std::string& expected,
                       const std::vector<std::string>& environment = {}) {
        const Folder before = asItIs();
        const CliRun run =
            merlanto(shop_, {"publish", "--shop", "Centro", "--database", where}, environment);
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_THAT(run.err, HasSubstr(expected));
        EXPECT_TRUE(run.err.starts_with("merlanto: ")) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_TRUE(asItIs() == before);
        lastErrors_ = run.err;
    }

    fs::path shop_;
    std::string lastErrors_;
};

TEST_F(PublishFaults, AnAddressThatIsNoneIsToldAsSuch) {
    for (const char* wrong : {"postgresql://[::1", "host=/tmp dbname", "postgresql:///x?nada=1"}) {
        SCOPED_TRACE(wrong);
        expectRefusal(wrong, "the --database address cannot be read (");
    }
}

TEST_F(PublishFaults, AServerThatIsNotThereIsToldWithWhereAndWhatToDo) {
    const fs::path nowhere = folder("sin-servidor");
    expectRefusal("postgresql:///merlanto?host=" + nowhere.string() + "&user=postgres",
                  "cannot reach the database merlanto on " + nowhere.string() +
                      " as postgres: No such file or directory (is the PostgreSQL server "
                      "running there? On this machine: sudo systemctl start postgresql)");
    expectRefusal(server().address("no_such_database"),
                  "the database no_such_database on " + server().folder().string() +
                      " as postgres is not there: database \"no_such_database\" does not exist "
                      "(create it: createdb no_such_database)");
    expectRefusal(server().address(database(), "nadie"), "the database server has no user nadie");
}

TEST_F(PublishFaults, ALoginRefusedIsToldAndItsPasswordNeverShown) {
    const fs::path passwords = folder("claves") / "pgpass";
    putBytes(passwords, "*:*:*:pw_clerk:wrong-secret-123\n");
    fs::permissions(passwords, fs::perms::owner_read | fs::perms::owner_write);
    expectRefusal(address("pw_clerk"), "the database server refused the database " + database(),
                  {"PGPASSFILE=" + passwords.string()});
    EXPECT_THAT(lastErrors_, HasSubstr("password authentication failed for user \"pw_clerk\""));
    EXPECT_THAT(lastErrors_, HasSubstr("(put the user's password in ~/.pgpass"));
    EXPECT_THAT(lastErrors_, Not(HasSubstr("wrong-secret-123")));

    // With its right password the same user gets in, and only then meets what it may not do.
    putBytes(passwords, std::string("*:*:*:pw_clerk:") + kPasswordClerkPassword + "\n");
    expectRefusal(address("pw_clerk"),
                  "the database user pw_clerk may not create Merlanto's tables",
                  {"PGPASSFILE=" + passwords.string()});

    // A password on the command line is refused before anything is tried, and not repeated.
    const std::string withPassword = "postgresql://pw_clerk:s3cr3t-on-the-line@/" + database() +
                                     "?host=" + server().folder().string();
    expectRefusal(withPassword,
                  "the --database address holds a password: take it out and put it "
                  "in ~/.pgpass");
    EXPECT_THAT(lastErrors_, Not(HasSubstr("s3cr3t")));
    for (const std::string& other : {"dbname=" + database() + " password=s3cr3t-too",
                                     std::string("postgresql://pw_clerk:s3cr3t@[::1")}) {
        expectRefusal(other, "holds a password");
        EXPECT_THAT(lastErrors_, Not(HasSubstr("s3cr3t")));
    }
}

TEST_F(PublishFaults, AUserWhoMayNotMakeTablesIsToldWhoMayAllowIt) {
    expectRefusal(address("plain_clerk"),
                  "the database user plain_clerk may not create Merlanto's tables in the "
                  "database " +
                      database());
    EXPECT_THAT(lastErrors_, HasSubstr("permission denied for database " + database()));
    EXPECT_THAT(lastErrors_, HasSubstr("GRANT CREATE ON DATABASE"));
    EXPECT_EQ(sql().value("SELECT count(*) FROM pg_namespace WHERE nspname = 'merlanto'"), "0");
}

TEST_F(PublishFaults, TablesNewerThanTheProgramAreLeftAlone) {
    sql().query("CREATE SCHEMA merlanto");
    sql().query("CREATE TABLE merlanto.schema_version (version integer NOT NULL)");
    sql().query("INSERT INTO merlanto.schema_version VALUES (99)");
    expectRefusal(address(),
                  "holds Merlanto's tables at version 99, newer than this program's 1: "
                  "use a newer merlanto with it");
    EXPECT_EQ(sql().value("SELECT count(*) FROM pg_tables WHERE schemaname = 'merlanto'"), "1");
    const fs::path empty = folder("vacia");
    const CliRun restore =
        merlanto(empty, {"restore", "--database", address(), "--shop", "Centro"});
    EXPECT_EQ(restore.status, 1);
    EXPECT_THAT(restore.err, HasSubstr("newer than this program's 1"));
}

TEST_F(PublishFaults, ADatabaseThatCannotHoldEveryCharacterIsRefused) {
    SqlSession postgres(server().address("postgres"));
    const std::string latin = database() + "_latin1";
    postgres.query("CREATE DATABASE " + latin +
                   " ENCODING 'LATIN1' LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0");
    expectRefusal(server().address(latin),
                  "keeps its texts in LATIN1, which cannot hold every character of a shop; use "
                  "a database made with: createdb -E UTF8 -T template0 " +
                      latin);
    server().dropDatabase(latin);
}

}  // namespace
}  // namespace merlanto::test
