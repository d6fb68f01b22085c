/*
 * Makes, starts, stops and removes PostgreSQL clusters by running the server's own programs as
 * child processes. A cluster is a scratch folder holding its data directory, its log and its
 * socket. A stopped template cluster is built once and copied for the shared server and for each
 * further one, while a test program without the fixture builds its own. The file named by
 * sharedFileName() leads to the shared folder, where a list records the servers tests started
 * themselves, so that the fixture can clear up those left behind.
 */
#include "chain/test_server.h"

#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

namespace merlanto::test {

namespace {

namespace fs = std::filesystem;

// Only the server's programs are called by this full path; psql, cp and setpriv are looked up on
// PATH.
const std::string serverPrograms = "/usr/lib/postgresql/15/bin/";

// The server's programs as the user the server runs as: "postgres" when the tests run as root.
std::vector<std::string> asServerUser(std::vector<std::string> argv) {
    if (::geteuid() != 0) return argv;
    std::vector<std::string> wrapped{"setpriv", "--reuid=postgres", "--regid=postgres",
                                     "--init-groups"};
    wrapped.insert(wrapped.end(), argv.begin(), argv.end());
    return wrapped;
}

// For steps that have to succeed: any status but 0 becomes an exception carrying the command and
// its output.
void mustRun(const std::vector<std::string>& argv) {
    const CommandResult result = runProgramFor(argv);
    if (result.status != 0) {
        std::string command;
        for (const std::string& word : argv)
            command += word + " ";
        throw std::runtime_error(command + "failed (" + std::to_string(result.status) +
                                 "): " + result.output);
    }
}

// A new folder the server's user may use.
fs::path scratchFolder() {
    // mkdtemp replaces the X's in place, so `pattern` then holds the real path. The folder is open
    // to its owner alone, which is why root must hand it over to postgres.
    std::string pattern = (fs::temp_directory_path() / "merlanto-pg-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    if (::geteuid() == 0) {
        const passwd* user = ::getpwnam("postgres");
        if (user == nullptr) throw std::runtime_error("no user postgres to run the server as");
        if (::chown(pattern.c_str(), user->pw_uid, user->pw_gid) != 0) {
            throw std::runtime_error("cannot give " + pattern + " to postgres");
        }
    }
    return pattern;
}

// The log file also keeps the server's output off the pipe runProgramFor reads. A server that held
// that pipe open would leave the read waiting for as long as it ran.
void startCluster(const fs::path& folder, const fs::path& data) {
    mustRun(
        asServerUser({serverPrograms + "pg_ctl", "-D", data.string(), "-w", "-l",
                      (folder / "server.log").string(), "-o", "-k " + folder.string(), "start"}));
}

// "fast" cuts the clients and shuts down in order; "immediate" quits without that, so the next
// start goes through WAL recovery.
void stopCluster(const fs::path& data, const std::string& mode) {
    mustRun(
        asServerUser({serverPrograms + "pg_ctl", "-D", data.string(), "-m", mode, "-w", "stop"}));
}

// A failed open leaves the stream failed too, so the one check after writing covers both.
void writeText(const fs::path& file, const std::string& text, bool append) {
    std::ofstream out(file, append ? std::ios::app : std::ios::trunc);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::string sharedFileName() {
    return MERLANTO_CHAIN_SERVER_FILE;
}

// The servers tests made of their own during the fixture's run, in its folder.
constexpr const char* ownServersList = "own-servers";

}  // namespace

CommandResult runProgramFor(const std::vector<std::string>& argv) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) throw std::runtime_error("pipe failed");
    // execvp wants writable, null-terminated pointers, so the words are copied, and before the
    // fork, which leaves the child only plain system calls to make.
    std::vector<std::string> copy = argv;
    std::vector<char*> pointers;
    pointers.reserve(copy.size() + 1);
    for (std::string& word : copy)
        pointers.push_back(word.data());
    pointers.push_back(nullptr);
    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        ::dup2(pipeEnds[1], 1);
        ::dup2(pipeEnds[1], 2);
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        // The server's user must be able to stand in the current folder.
        if (::chdir("/") != 0) ::_exit(126);
        ::execvp(pointers[0], pointers.data());
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    // The parent has closed its write end by now, or read would never report the end. Reading to
    // the end before waitpid matters as well: a child with more output than the pipe holds would
    // otherwise block.
    CommandResult result;
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::read(pipeEnds[0], buffer, sizeof buffer);
        if (count > 0) {
            result.output.append(buffer, static_cast<std::size_t>(count));
        } else if (count == 0 || errno != EINTR) {
            break;
        }
    }
    ::close(pipeEnds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // An exit with 3 gives 3, a death by signal 9 gives 137. A child that could not start its
    // program shows up as 126 or 127.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

// Leaves the cluster stopped, because a plain file copy of a data directory is only consistent
// when no server is using it.
void TestServer::makeTemplate(const fs::path& folder) {
    const fs::path data = folder / "template-data";
    mustRun(asServerUser({serverPrograms + "initdb", "-D", data.string(), "-A", "trust", "-U",
                          "postgres", "-E", "UTF8", "--locale=C.UTF-8", "--no-sync"}));
    // No TCP, and no waiting for the disk: the server's own crash (pg_ctl -m immediate) loses
    // nothing committed all the same, as the system keeps what was written. A commit still waits
    // for its WAL record to be written (synchronous_commit stays on), or a crash could lose it.
    writeText(data / "postgresql.conf",
              "listen_addresses = ''\nfsync = off\nfull_page_writes = off\nmax_connections = 200\n",
              true);
    // The first matching line wins, so pw_clerk's must stand before the general one. This replaces
    // initdb's file, while the settings above are appended and win by coming last.
    writeText(data / "pg_hba.conf",
              "local all pw_clerk scram-sha-256\n"
              "local all all trust\n",
              false);
    startCluster(folder, data);
    // Roles belong to the whole cluster, so every copy of the template already has them.
    mustRun({"psql", "-X", "-q", "-h", folder.string(), "-U", "postgres", "-d", "postgres", "-c",
             std::string("CREATE ROLE pw_clerk LOGIN PASSWORD '") + kPasswordClerkPassword + "'",
             "-c", "CREATE ROLE plain_clerk LOGIN"});
    stopCluster(data, "fast");
}

fs::path TestServer::startShared() {
    fs::path folder = scratchFolder();
    makeTemplate(folder);
    // -a keeps owner and permissions, which the server checks on its data directory before it
    // starts.
    mustRun({"cp", "-a", (folder / "template-data").string(), (folder / "data").string()});
    startCluster(folder, folder / "data");
    return folder;
}

TestServer::TestServer() : folder_(scratchFolder()), owned_(true) {
    const fs::path data = folder_ / "data";
    std::ifstream shared(sharedFileName());
    std::string sharedFolder;
    std::getline(shared, sharedFolder);
    const fs::path source = fs::path(sharedFolder) / "template-data";
    if (!sharedFolder.empty() && fs::exists(source)) {
        mustRun({"cp", "-a", source.string(), data.string()});
        // Kept on the fixture's list, so that its end stops it if this test does not get to
        // (a test killed at its time limit).
        writeText(fs::path(sharedFolder) / ownServersList, folder_.string() + "\n", true);
    } else {
        // Without a fixture there is no list to join, and the template itself becomes this
        // server's data.
        makeTemplate(folder_);
        fs::rename(folder_ / "template-data", data);
    }
    start();
}

// owned_ stays false, so the destructor neither stops the server nor removes the folder.
TestServer::TestServer(const fs::path& folder) : folder_(folder) {}

void TestServer::stopOwnServersOf(const fs::path& sharedFolder) {
    std::ifstream list(sharedFolder / ownServersList);
    for (std::string folder; std::getline(list, folder);) {
        // A test that ended normally removed its folder but not its line in the list.
        if (!fs::exists(fs::path(folder) / "data")) continue;
        // This object does not own the folder, so the removal is done by hand below.
        TestServer left{fs::path(folder)};
        if (left.running()) left.stopImmediately();
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
}

TestServer::~TestServer() {
    if (!owned_) return;
    try {
        if (running()) stopImmediately();
    } catch (const std::exception& failure) {
        // A server that would not stop outlives the test; the run says so.
        std::cerr << "the test server in " << folder_ << " was not stopped: " << failure.what()
                  << "\n";
        // The folder stays, as the server may still be using it.
        return;
    }
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
}

std::string TestServer::address(const std::string& database, const std::string& user) const {
    return "postgresql:///" + database + "?host=" + folder_.string() + "&user=" + user;
}

void TestServer::stopImmediately() {
    stopCluster(folder_ / "data", "immediate");
}

void TestServer::stop() {
    stopCluster(folder_ / "data", "fast");
}

void TestServer::start() {
    startCluster(folder_, folder_ / "data");
}

// A non-zero status is an answer here and not a failure, hence no mustRun.
bool TestServer::running() const {
    return runProgramFor(asServerUser({serverPrograms + "pg_ctl", "-D", (folder_ / "data").string(),
                                       "status"}))
               .status == 0;
}

// The process id separates test programs sharing a cluster, the atomic counter the calls within
// one: process 4321 gets chain_4321_1, then chain_4321_2. Such names need no quoting in SQL.
std::string TestServer::createDatabase(const std::string& owner) {
    static std::atomic<int> made{0};
    std::string name = "chain_" + std::to_string(::getpid()) + "_" + std::to_string(++made);
    mustRun({"psql", "-X", "-q", "-h", folder_.string(), "-U", "postgres", "-d", "postgres", "-c",
             "CREATE DATABASE " + name + " OWNER " + owner});
    return name;
}

// FORCE ends sessions still connected, which would otherwise block the drop. The status is
// ignored, so a failed drop does not throw.
void TestServer::dropDatabase(const std::string& name) {
    runProgramFor({"psql", "-X", "-q", "-h", folder_.string(), "-U", "postgres", "-d", "postgres",
                   "-c", "DROP DATABASE IF EXISTS " + name + " WITH (FORCE)"});
}

TestServer& sharedServer() {
    // Set up on the first call and kept until the program exits, when a server of its own is
    // stopped and removed.
    static const std::unique_ptr<TestServer> server = [] {
        std::ifstream file(sharedFileName());
        std::string folder;
        std::getline(file, folder);
        if (!folder.empty() && fs::exists(fs::path(folder) / "data" / "postmaster.pid")) {
            return std::make_unique<TestServer>(fs::path(folder));
        }
        return std::make_unique<TestServer>();
    }();
    return *server;
}

}  // namespace merlanto::test
