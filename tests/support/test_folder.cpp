/*
 * Moves the whole process into a new temporary folder and back again, and reads and writes whole
 * files for the tests. The current directory belongs to the process, so relative paths follow the
 * newest folder, and nested folders must end in the reverse order of their creation.
 */
#include "support/test_folder.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace merlanto::test {

TestFolder::TestFolder() : previous_(std::filesystem::current_path()) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "merlanto-test-XXXXXX").string();
    // mkdtemp overwrites the six X's in place, so it needs a writable string, which afterwards
    // holds the name of the folder it made.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    std::filesystem::current_path(path_);
}

TestFolder::~TestFolder() {
    std::error_code ignored;  // a destructor must not throw; a leftover temp folder is harmless
    // Steps out before deleting. The owner's rights are added back first, because entries cannot
    // be removed from a folder that a test has made read-only.
    std::filesystem::current_path(previous_, ignored);
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

std::vector<std::uint8_t> readFileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFileBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::vector<std::string> fileLines(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    // A last line without a line break still counts, and a break at the very end adds no empty
    // line.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

void writeExecutable(const std::filesystem::path& file, const std::string& text) {
    {
        // The inner block closes the file before its rights change, since Linux refuses to run a
        // file that is still open for writing.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) throw std::runtime_error("cannot write " + file.string());
    }
    std::filesystem::permissions(file, std::filesystem::perms::owner_all);
}

}  // namespace merlanto::test
