// The search for the command interpreter: names with and without a slash, PATH entries that are
// missing, relative or empty, files that cannot run, and a file in the shop's folder named like
// an interpreter.
#include "shell/program_search.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "support/test_folder.h"

namespace merlanto {
namespace {

void writeFile(const std::filesystem::path& path, mode_t mode) {
    std::ofstream(path) << "#!/bin/sh\n";
    ::chmod(path.c_str(), mode);
}

// The shop's folder, the current one, holds an executable "sh" and a folder "bin" with programs;
// "/abs" in a case stands for the folder's absolute path.
class ProgramSearch : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto here = folder.path();
        writeFile(here / "sh", 0755);
        std::filesystem::create_directories(here / "bin" / "folder-named-like-a-program");
        ::chmod((here / "bin" / "folder-named-like-a-program").c_str(), 0755);
        writeFile(here / "bin" / "tool", 0755);
        writeFile(here / "bin" / "plain", 0644);
        std::filesystem::create_directory(here / "other");
        writeFile(here / "other" / "tool", 0755);
        writeFile(here / "other" / "plain", 0755);
    }
    std::string absolute(const std::string& text) const {
        std::string result = text;
        const std::string root = folder.path().string();
        for (std::size_t at = result.find("/abs"); at != std::string::npos;
             at = result.find("/abs", at + root.size())) {
            result.replace(at, 4, root);
        }
        return result;
    }

    test::TestFolder folder;
};

TEST_F(ProgramSearch, FindsOnlyExecutableFilesAndNeverInTheShopsFolder) {
    struct Case {
        const char* name;
        const char* path;
        std::optional<std::string> found;
    };
    const Case cases[] = {
        // Bare names, in the folders of PATH in order.
        {"tool", "/abs/bin", "/abs/bin/tool"},
        {"tool", "/abs/bin/", "/abs/bin/tool"},
        {"tool", "/no/such/folder:/abs/other:/abs/bin", "/abs/other/tool"},
        {"missing", "/abs/bin:/abs/other", std::nullopt},
        {"plain", "/abs/bin", std::nullopt},
        {"plain", "/abs/bin:/abs/other", "/abs/other/plain"},
        {"folder-named-like-a-program", "/abs/bin", std::nullopt},
        // The shop's folder is never searched: not for an empty PATH or entry, nor a relative one.
        {"sh", "", std::nullopt},
        {"sh", ":", std::nullopt},
        {"sh", "/abs/bin:", std::nullopt},
        {"sh", "::/abs/bin", std::nullopt},
        {"sh", ".", std::nullopt},
        {"tool", "bin", std::nullopt},
        {"sh", "/abs", "/abs/sh"},  // named in PATH by its absolute path, it is the user's choice
        {"sh", "/usr/bin:/bin", "/usr/bin/sh"},
        // A name with a slash is the path itself.
        {"/abs/bin/tool", "", "/abs/bin/tool"},
        {"./sh", "/usr/bin:/bin", "./sh"},
        {"bin/tool", "", "bin/tool"},
        {"/abs/bin/plain", "/abs/other", std::nullopt},
        {"/abs/bin/folder-named-like-a-program", "", std::nullopt},
        {"/no/such/interpreter", "/usr/bin:/bin", std::nullopt},
        {"", "/abs/bin", std::nullopt},
    };
    for (const Case& c : cases) {
        std::optional<std::string> expected;
        if (c.found) expected = absolute(*c.found);
        EXPECT_EQ(findProgram(absolute(c.name), absolute(c.path)), expected)
            << "name \"" << c.name << "\", PATH \"" << c.path << "\"";
    }
}

}  // namespace
}  // namespace merlanto
