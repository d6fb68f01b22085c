// Where the command interpreter is: the settings that name it, in the order they are tried, and
// the search of a bare name in PATH. The shop's folder is never searched, so a file placed there
// under an interpreter's name is not run.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace merlanto {

// The program `name` stands for. A name with a slash is the path itself; a bare name is looked
// for in the folders of `searchPath` (colon separated), in order, and only in those given as
// absolute paths: an empty entry or one like "." would mean the current folder. Nothing when no
// executable regular file is found there.
std::optional<std::string> findProgram(std::string_view name, std::string_view searchPath);

// The interpreters to try, in order and without repeats: the program "COMSPEC" names, the
// user's $SHELL, /bin/sh. A setting that is unset or empty, or names no program found, is left
// out; bare names are looked for in $PATH (none when it is unset).
std::vector<std::string> interpreterChoices();

}  // namespace merlanto
