/*
 * Builds the list of command interpreters worth trying from the environment, with a fixed path as
 * the last choice. Each name is resolved to a path and checked on the file system before it is
 * listed, so the result can be empty. The check describes the moment of the call; a file may still
 * change before it is run.
 */
#include "shell/program_search.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace merlanto {

namespace {

// Whether the program could run this file: a regular file it may execute.
bool isExecutableFile(const std::string& path) {
    struct stat status {};
    // Folders often carry the execute permission too, so the file type is tested as well.
    // AT_EACCESS asks for the effective user's rights, the ones that count when running a file.
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
           ::faccessat(AT_FDCWD, path.c_str(), X_OK, AT_EACCESS) == 0;
}

std::string_view environmentValue(const char* name) {
    const char* value = std::getenv(name);
    // A string_view can't be built from a null pointer, so an unset variable becomes an empty
    // view, the same as one set to nothing.
    return value == nullptr ? std::string_view{} : std::string_view{value};
}

}  // namespace

std::optional<std::string> findProgram(std::string_view name, std::string_view searchPath) {
    if (name.empty()) return std::nullopt;
    if (name.find('/') != std::string_view::npos) {
        std::string path(name);
        if (isExecutableFile(path)) return path;
        return std::nullopt;
    }
    while (!searchPath.empty()) {
        const std::size_t colon = searchPath.find(':');
        const std::string_view folder = searchPath.substr(0, colon);
        // The last entry has no colon after it. Since npos + 1 wraps to 0, cutting there would
        // give the same text again and the loop would never end.
        searchPath =
            colon == std::string_view::npos ? std::string_view{} : searchPath.substr(colon + 1);
        // From "/usr/bin::.:/bin" this leaves /usr/bin and /bin.
        if (!folder.starts_with('/')) continue;
        std::string path(folder);
        if (!path.ends_with('/')) path += '/';
        path += name;
        if (isExecutableFile(path)) return path;
    }
    return std::nullopt;
}

std::vector<std::string> interpreterChoices() {
    const std::string_view searchPath = environmentValue("PATH");
    std::vector<std::string> choices;
    for (const std::string_view name :
         {environmentValue("COMSPEC"), environmentValue("SHELL"), std::string_view{"/bin/sh"}}) {
        std::optional<std::string> program = findProgram(name, searchPath);
        // Paths are compared as text after the search, so "sh" found as /bin/sh and a $SHELL of
        // /bin/sh give one entry.
        if (program && std::find(choices.begin(), choices.end(), *program) == choices.end()) {
            choices.push_back(std::move(*program));
        }
    }
    return choices;
}

}  // namespace merlanto
