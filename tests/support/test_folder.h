// A fresh temporary folder that is the current directory for the life of the object, so a test
// can create record files by their plain names and leave nothing behind.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace merlanto::test {

class TestFolder {
  public:
    TestFolder();
    ~TestFolder();
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

// Whole-file helpers for fixtures and byte checks.
std::vector<std::uint8_t> readFileBytes(const std::filesystem::path& file);
void writeFileBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes);
// The file's lines without their line breaks; none when the file is missing.
std::vector<std::string> fileLines(const std::filesystem::path& file);
// A file holding `text` that its owner may run (a script: `text` starts with its #! line).
void writeExecutable(const std::filesystem::path& file, const std::string& text);

}  // namespace merlanto::test
