/*
 * Runs "merlanto serve" as a child process and lets a test watch and end it. The child's standard
 * error goes to a temporary file, which the waiting methods read again and again until the text
 * they want appears. Whether the child has ended is kept in status_, filled in only by
 * waitForExit; signal and the destructor consult it before touching the process id. Every wait is
 * a poll with a 10 ms pause and a time limit.
 */
#include "serve_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace merlanto::test {

ServeProcess::ServeProcess(const std::filesystem::path& folder,
                           const std::vector<std::string>& arguments) {
    // A string literal counts its closing zero, so an empty path has size 1 and stops the build
    // here.
    static_assert(sizeof(MERLANTO_BINARY) > 1);
    std::string pattern =
        (std::filesystem::temp_directory_path() / "merlanto-serve-XXXXXX").string();
    const int errorFd = ::mkstemp(pattern.data());
    if (errorFd < 0) throw std::runtime_error("mkstemp failed");
    errorFile_ = pattern;
    std::vector<std::string> argv{MERLANTO_BINARY, "serve"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> pointers;
    // The pointers lead into the strings of argv, which must therefore stay unchanged until execv;
    // execv needs the null pointer at the end.
    pointers.reserve(argv.size() + 1);
    for (std::string& argument : argv)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open("/dev/null", O_WRONLY);
        // _exit leaves without running the test program's exit handlers or flushing its buffers,
        // copies of which the child holds after fork.
        if (in < 0 || out < 0 || ::chdir(folder.c_str()) != 0) ::_exit(126);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(errorFd, 2);
        ::execv(pointers[0], pointers.data());
        ::_exit(127);
    }
    ::close(errorFd);
}

ServeProcess::~ServeProcess() {
    // A child not yet waited for is killed and then collected, so no test leaves a server or a
    // zombie behind.
    if (!status_) {
        ::kill(pid_, SIGKILL);
        int ignored = 0;
        ::waitpid(pid_, &ignored, 0);
    }
    std::error_code ignored;
    std::filesystem::remove(errorFile_, ignored);
}

std::string ServeProcess::errors() const {
    std::ifstream in(errorFile_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::optional<int> ServeProcess::waitForPort(std::chrono::milliseconds timeout) {
    const std::regex listening(R"(listening on http://[^ ]*:(\d+)/)");
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < until) {
        std::smatch found;
        const std::string text = errors();
        if (std::regex_search(text, found, listening)) return std::stoi(found[1]);
        // A child that has ended will print no port, so the wait stops early. The zero timeout
        // still looks once.
        if (waitForExit(std::chrono::milliseconds(0))) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
}

bool ServeProcess::waitForError(const std::string& text, std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    // Looks at least once, even with a timeout of zero.
    do {
        if (errors().find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < until);
    return false;
}

void ServeProcess::signal(int number) {
    // Once the child has been collected, the system may give its number to another process, so no
    // signal is sent then.
    if (!status_) ::kill(pid_, number);
}

std::optional<int> ServeProcess::waitForExit(std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (!status_) {
        int status = 0;
        const pid_t ended = ::waitpid(pid_, &status, WNOHANG);
        if (ended == pid_) {
            // A death by signal is told as a shell does: 128 plus the number, so SIGTERM, 15,
            // gives 143. The value is kept because waitpid can collect a child only once.
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        // Checked after waitpid, so each call asks at least once; when time runs out, the empty
        // status_ is returned.
        if (std::chrono::steady_clock::now() >= until) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return status_;
}

}  // namespace merlanto::test
