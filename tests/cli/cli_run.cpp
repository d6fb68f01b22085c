/*
 * Runs the built program, or a bash script, in a child process and gives back its exit status and
 * what it wrote to standard output and standard error. The run functions only put together the
 * argument list, the environment and the umask; runProgram forks, redirects, executes, waits and
 * reads the two output files. localeGenerated builds on runScript to ask the system for its
 * locales, and filesIn lists a folder for exact comparison.
 */
#include "cli_run.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>

namespace merlanto::test {

namespace {

std::string contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs argv[0] (a full path) with the rest of argv as its arguments in the folder, standard input
// from /dev/null, with the umask when one is given.
CliRun runProgram(std::vector<std::string> argv, const std::filesystem::path& folder,
                  const std::vector<std::string>& environment, std::optional<mode_t> umask) {
    // Named after this process, so test programs running side by side keep their outputs apart;
    // runs within one process use the same files in turn.
    const std::filesystem::path outputs =
        std::filesystem::temp_directory_path() / ("merlanto-cli-" + std::to_string(::getpid()));
    std::filesystem::create_directories(outputs);
    const std::filesystem::path out = outputs / "out";
    const std::filesystem::path err = outputs / "err";

    // execv wants writable pointers ended by a null one. They point into argv's strings, so argv
    // must not change from here on.
    std::vector<char*> pointers;
    pointers.reserve(argv.size() + 1);
    for (std::string& argument : argv)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);

    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        // putenv keeps the pointer itself, and the strings live on in the child until execv. The
        // parent's environment is untouched.
        for (const std::string& setting : environment)
            ::putenv(const_cast<char*>(setting.c_str()));
        const int in = ::open("/dev/null", O_RDONLY);
        const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || outFd < 0 || errFd < 0 || ::chdir(folder.c_str()) != 0) ::_exit(126);
        ::dup2(in, 0);
        ::dup2(outFd, 1);
        ::dup2(errFd, 2);
        // Set after the output files are opened, so it shapes only what the program creates.
        if (umask) ::umask(*umask);
        ::execv(pointers[0], pointers.data());
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
    }
    CliRun run;
    // A death by signal is given as a shell gives it: SIGTERM, 15, becomes 143.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = contents(out);
    run.err = contents(err);
    std::filesystem::remove_all(outputs);
    return run;
}

}  // namespace

CliRun runMerlanto(const std::filesystem::path& folder, const std::vector<std::string>& arguments,
                   const std::vector<std::string>& environment) {
    std::vector<std::string> argv{MERLANTO_BINARY};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return runProgram(std::move(argv), folder, environment, std::nullopt);
}

CliRun runMerlantoAs(const std::vector<std::string>& setprivOptions, mode_t umask,
                     const std::filesystem::path& folder,
                     const std::vector<std::string>& arguments) {
    // setpriv reads its own options up to the program's name and hands the rest on, so the order
    // matters.
    std::vector<std::string> argv{"/usr/bin/setpriv"};
    argv.insert(argv.end(), setprivOptions.begin(), setprivOptions.end());
    argv.emplace_back(MERLANTO_BINARY);
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return runProgram(std::move(argv), folder, {}, umask);
}

CliRun runScript(const std::filesystem::path& folder, const std::string& script) {
    // runMerlanto's own runner, with bash as the program.
    const std::string binary = MERLANTO_BINARY;
    return runProgram({"/bin/bash", "-c", script}, folder, {"MERLANTO=" + binary}, std::nullopt);
}

bool localeGenerated(const std::string& name) {
    const auto lowered = [](std::string text) {
        for (char& c : text)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    const CliRun run = runScript(std::filesystem::temp_directory_path(), "locale -a");
    std::string wanted = lowered(name);
    const std::size_t at = wanted.find("utf-8");
    // locale -a spells it utf8, so es_ES.UTF-8 is looked up as es_es.utf8. The newlines around it
    // make the match a whole line: es_es alone does not match.
    if (at != std::string::npos) wanted.replace(at, 5, "utf8");
    return ("\n" + lowered(run.out)).find("\n" + wanted + "\n") != std::string::npos;
}

std::vector<std::string> filesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // A folder is walked in no particular order, so the names are sorted to let callers compare
    // the list exactly.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace merlanto::test
