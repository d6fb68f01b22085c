// What the chain's tests share: a database of each test's own on the shared server (dropped at its
// end), shop folders in a scratch folder, the built program run on them, and the check that the
// database holds a folder exactly.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "chain/chain_checker.h"
#include "chain/sql_session.h"
#include "chain/test_server.h"
#include "cli/cli_run.h"
#include "support/test_folder.h"

namespace merlanto::test {

class ChainTest : public testing::Test {
  protected:
    ChainTest();
    ~ChainTest() override;

    TestServer& server() { return sharedServer(); }
    const std::string& database() const { return database_; }
    // The test database's address, as --database takes it.
    std::string address(const std::string& user = "postgres") const;
    SqlSession& sql();

    // A new, empty folder for a shop.
    std::filesystem::path folder(const std::string& name);
    // merlanto publish --database ADDRESS ARGUMENTS... in the folder.
    CliRun publish(const std::filesystem::path& shop,
                   const std::vector<std::string>& arguments = {});
    CliRun merlanto(const std::filesystem::path& shop, const std::vector<std::string>& arguments,
                    const std::vector<std::string>& environment = {});
    // The differences between the folder and the database's copy of the shop, one a line.
    std::string differences(const std::string& shop, const std::filesystem::path& folder);

  private:
    TestFolder scratch_;
    std::string database_;
    std::unique_ptr<SqlSession> sql_;
};

// A shop of `movies` movies, `games` games and `members` members, every record different, and a
// history of `lines` lines, written as the files hold them.
void writeShop(const std::filesystem::path& folder, int movies, int games, int members, int lines);

// The file's bytes, and the file written with these bytes.
std::string bytesIn(const std::filesystem::path& file);
void putBytes(const std::filesystem::path& file, const std::string& bytes);
void appendBytes(const std::filesystem::path& file, const std::string& bytes);
// Writes a record's bytes over record `number` of the file in place, as a counter's rewrite does.
void rewriteRecord(const std::filesystem::path& file, std::size_t number,
                   const std::vector<std::uint8_t>& record);

}  // namespace merlanto::test
