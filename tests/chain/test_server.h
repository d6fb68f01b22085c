// A real PostgreSQL server for the chain's tests, of their own: a cluster made by initdb in a
// scratch folder, its socket in that folder and no TCP port, so that tests running at once never
// meet, started and stopped with pg_ctl. The server refuses to run as root: when the tests run as
// root, its programs run as the "postgres" user (setpriv).
//
// Every cluster has the users the tests log in as: "postgres" (the superuser, without a password),
// "pw_clerk" (who must give the password kPasswordClerkPassword), and "plain_clerk" (who may log
// in, and nothing more). One cluster made first serves as the template the others are copied from,
// which is quicker than initdb.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace merlanto::test {

inline constexpr const char* kPasswordClerkPassword = "right-password";

// The output and status of a program the tests ran.
struct CommandResult {
    int status = -1;
    std::string output;  // standard output and standard error together
};
CommandResult runProgramFor(const std::vector<std::string>& argv);

class TestServer {
  public:
    // A cluster of its own in a new scratch folder, started; stopped and removed at the end.
    TestServer();
    // The started cluster the fixture keeps in `folder` (see sharedServer); left as it is.
    explicit TestServer(const std::filesystem::path& folder);
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    const std::filesystem::path& folder() const { return folder_; }
    // The libpq address of a database of this server: postgresql:///NAME?host=FOLDER&user=USER.
    std::string address(const std::string& database, const std::string& user = "postgres") const;

    // pg_ctl stop -m immediate: the server dies as in a crash, every connection cut.
    void stopImmediately();
    void stop();
    // Starts it again (after a stop), waiting until it takes connections.
    void start();
    bool running() const;

    // A new, empty database; its name.
    std::string createDatabase(const std::string& owner = "postgres");
    void dropDatabase(const std::string& name);

    // The fixture's start: a new folder with the template cluster and the shared one, started,
    // which nothing here stops; its folder.
    static std::filesystem::path startShared();
    // The fixture's end: the servers of the tests' own that are still there (their test was
    // killed before its end) are stopped and removed.
    static void stopOwnServersOf(const std::filesystem::path& sharedFolder);

  private:
    static void makeTemplate(const std::filesystem::path& folder);

    std::filesystem::path folder_;
    bool owned_ = false;
};

// The server the tests of one run share: the fixture's (chain_test_server start FILE), when it is
// running, or else one of this test program's own.
TestServer& sharedServer();

}  // namespace merlanto::test
