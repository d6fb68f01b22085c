// Plain files beside the record files: a CSV to import or the history to read, a block at a
// time; files written whole or not at all (exports, backups); the history's lines. All of them
// are opened as shop_files.h opens the shop's files. Every failure is the I/O-error stop with the
// system's error number, as for the record files.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "store/file_descriptor.h"
#include "store/shop_files.h"

namespace merlanto {

class InputFile {
  public:
    // Opens the file for reading only; a missing one is error 2, a folder, a pipe or another
    // user's link in its place 5.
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

// A file the user names for output (outputPlace in shop_files.h says where it goes): a plain file
// appears under its name only once all of it is written: the bytes go to a temporary file beside
// it, which commit() flushes to the disk and renames over the name, and a file given up (never
// committed) is removed, an older file of that name staying as it was. A pipe, a device or a
// descriptor such as /dev/stdout is written through instead, as it comes. A folder in its place
// is the stop "create <path>" with error 5, a folder missing on the way error 3.
class OutputFile {
  public:
    explicit OutputFile(std::string path);

    void write(std::string_view bytes);
    void commit();
    const std::string& path() const { return path_; }

  private:
    void flushBuffer();
    int fd() const;

    std::string path_;
    std::optional<TemporaryFile> file_;
    FileDescriptor through_;
    std::string buffer_;
};

// A file of lines that several programs add to at once (the history), opened to add to it and
// created when missing; a failure to open it is the stop "open <path>".
class LineFile {
  public:
    explicit LineFile(std::string path);
    // Opens the file only when it is there: nothing when it is missing, the stop as above when
    // it is there but cannot be opened.
    static std::optional<LineFile> openIfPresent(std::string path);

    // Adds the line (its line end included) at the end of the file, whole: under the file's
    // exclusive lock, after a line end when the file does not end in one (a line a crash cut
    // short), flushed to the disk. A write or flush that fails (a full disk, a file beyond the
    // size limit) cuts the file back to its length before, then stops.
    void append(std::string_view line);
    // Closes the file, checked.
    void close();

  private:
    LineFile(std::string path, FileDescriptor fd);

    std::string path_;
    FileDescriptor fd_;
};

// A file of the program's own in the current folder, for bytes needed only while it runs:
// created new (O_EXCL) under a name no other file has, never through a link, readable and
// writable by this user only, and taken out of the folder at once, so no way out of the program
// leaves it behind. `purpose` goes into the name.
FileDescriptor createScratchFile(std::string_view purpose);

}  // namespace merlanto
