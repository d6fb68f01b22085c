/*
 * Forks and executes the built program with its standard error sent to a temporary file, which
 * errors and waitForErrors read while it runs. A finished child can be waited for only once, so
 * waitForExit and kill store its status in status_, and a set status_ keeps both from waiting
 * again.
 */
#include "chain/background_run.h"

#include "e2e/process_watch.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace merlanto::test {

namespace {

int statusOf(int raw) {
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
}

}  // namespace

BackgroundRun::BackgroundRun(const std::filesystem::path& folder,
                             const std::vector<std::string>& arguments,
                             const std::vector<std::string>& environment) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "merlanto-background-XXXXXX").string();
    const int errorFd = ::mkstemp(pattern.data());
    if (errorFd < 0) throw std::runtime_error("mkstemp failed");
    // mkstemp has written the real name over the X's, so the path is taken only now.
    errorFile_ = pattern;
    std::vector<std::string> argv{MERLANTO_BINARY};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // These point into the strings of `argv`, which must stay unchanged until execv; the null at
    // the end marks the end of the list.
    std::vector<char*> pointers;
    pointers.reserve(argv.size() + 1);
    for (std::string& word : argv)
        pointers.push_back(word.data());
    pointers.push_back(nullptr);
    // putenv takes a mutable string and keeps the pointer instead of copying, hence a copy that
    // outlives the loop.
    std::vector<std::string> settings = environment;
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        for (std::string& setting : settings)
            ::putenv(setting.data());
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open("/dev/null", O_WRONLY);
        // _exit leaves without running the exit handlers or flushing the stream buffers inherited
        // from the test. Status 126 means the setup failed, 127 that execv did.
        if (in < 0 || out < 0 || ::chdir(folder.c_str()) != 0) ::_exit(126);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(errorFd, 2);
        ::execv(pointers[0], pointers.data());
        ::_exit(127);
    }
    ::close(errorFd);
}

BackgroundRun::~BackgroundRun() {
    // Also reaps the child, so no zombie stays behind.
    if (!status_) kill();
    std::error_code ignored;
    std::filesystem::remove(errorFile_, ignored);
}

std::string BackgroundRun::errors() const {
    std::ifstream in(errorFile_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool BackgroundRun::waitForErrors(const std::string& text,
                                  std::chrono::milliseconds timeout) const {
    return eventually([&] { return errors().find(text) != std::string::npos; }, timeout);
}

void BackgroundRun::signal(int number) const {
    ::kill(pid_, number);
}

std::optional<int> BackgroundRun::waitForExit(std::chrono::milliseconds timeout) {
    if (status_) return status_;
    eventually(
        [&] {
            int raw = 0;
            if (::waitpid(pid_, &raw, WNOHANG) == pid_) status_ = statusOf(raw);
            return status_.has_value();
        },
        timeout);
    return status_;
}

bool BackgroundRun::kill() {
    if (status_) return false;
    ::kill(pid_, SIGKILL);
    int raw = 0;
    while (::waitpid(pid_, &raw, 0) < 0 && errno == EINTR) {
    }
    status_ = statusOf(raw);
    // A child that had already ended by itself but was not yet reaped ignores the SIGKILL, and its
    // wait status still tells how it ended, so the result is then false.
    return WIFSIGNALED(raw) && WTERMSIG(raw) == SIGKILL;
}

}  // namespace merlanto::test
