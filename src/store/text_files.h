// Plain files beside the record files: a CSV to import or the history to read, a block at a
// time, and files written whole or not at all (exports, backups). Every failure is the I/O-error
// stop with the system's error number, as for the record files.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "store/file_descriptor.h"

namespace merlanto {

class InputFile {
  public:
    // Opens the file for reading only; a missing one is error 2, a folder in its place 5.
    explicit InputFile(std::string path);
    // As the constructor, but a missing file (and only that) gives nothing instead of the stop.
    static std::optional<InputFile> openIfPresent(std::string path);
    // A file to be read more than once (rewind): a plain file as the constructor opens it; the
    // standard input (the path "-", named "<stdin>"), a FIFO or a device is read to its end once
    // into a scratch file in the current folder, so every reading sees the same bytes.
    static InputFile openToReadAgain(const std::string& path);

    // Up to `capacity` bytes into the buffer; 0 at the end of the file.
    std::size_t read(char* buffer, std::size_t capacity);
    // Back to the first byte.
    void rewind();
    const std::string& path() const { return path_; }

  private:
    InputFile(FileDescriptor fd, std::string path);

    FileDescriptor fd_;
    std::string path_;
};

// A file that appears under its name only once all of it is written: the bytes go to a
// temporary file beside it, which commit() flushes to the disk and renames over the name. A
// file given up (never committed) is removed and an older file of that name stays as it was.
class OutputFile {
  public:
    explicit OutputFile(std::string path);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void write(std::string_view bytes);
    void commit();
    const std::string& path() const { return path_; }

  private:
    void flushBuffer();

    std::string path_;
    std::string temporaryPath_;
    FileDescriptor fd_;
    std::string buffer_;
    bool committed_ = false;
};

// A file of the program's own in the current folder, for bytes needed only while it runs:
// created new (O_EXCL) under a name no other file has, never through a link, readable and
// writable by this user only, and taken out of the folder at once, so no way out of the program
// leaves it behind. `purpose` goes into the name.
FileDescriptor createScratchFile(std::string_view purpose);

// Writes the bytes at the end of the file (created when missing) in one write, and flushes
// them to the disk before returning. Several programs may append to the same file at once;
// each write stays whole.
void appendToFile(const std::string& path, std::string_view bytes);

}  // namespace merlanto
