// How every file of the shop is opened and created. Several clerks may share one folder, and any
// of them may put a link under one of its names, pointing at another clerk's own files; so a link
// is followed only when it belongs to the user running the program, to the folder's owner or to
// the administrator (root), none of whom needs a link to reach what they can reach already, and
// what is reached must be a plain file: a folder, a pipe or a device in its place is refused.
//
// A new file is made with O_CREAT|O_EXCL, so it never takes over a name that is already there,
// link or file. In a folder its group may write to (a shop shared by its clerks), a new file is
// readable and writable by that group whatever the umask, and has the folder's group.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "store/file_descriptor.h"

namespace merlanto {

// `append`: every write goes at the end, and the end can be read (to see that it ends a line).
// `readStream`: reading a source the user names (an import's file), which may also be a pipe or
// a terminal; opening a pipe waits for its writer, as any reader of a pipe does.
enum class FileAccess { read, write, readWrite, append, readStream };

// The open file, or the errno value of the failure: ENOENT when nothing has the name, EACCES for
// a link this program does not follow or for a pipe, a device or a socket (but with
// `readStream`), EISDIR for a folder, EMLINK for a plain file opened to be written that has more
// than one name (hard links). A link in /proc, as /dev/stdin and /dev/fd/N are, names a
// descriptor the program has: the system follows it.
using OpenedFile = std::variant<FileDescriptor, int>;

// Opens an existing file; never creates one.
OpenedFile openShopFile(std::string_view path, FileAccess access);

// Makes a new, empty file; EEXIST when anything has the name already.
OpenedFile createShopFile(std::string_view path, FileAccess access);

// Opens the file, or makes it where the name (or a link this program follows) leads to nothing.
OpenedFile openOrCreateShopFile(std::string_view path, FileAccess access);

// Where a file the user names for output goes (an export, the report's page), as text tools
// write one: a plain file, or a name where nothing is yet, is replaced whole (`path`, through a
// TemporaryFile); a link the program follows (see above) is followed to where it leads, and
// another user's link is replaced, never followed. A pipe, a device, or a descriptor the program
// has (/dev/stdout, /dev/fd/N) is written through (`through`, open), never replaced. The errno
// value of a failure otherwise: EISDIR for a folder.
struct OutputPlace {
    std::string path;
    FileDescriptor through;
};
std::variant<OutputPlace, int> outputPlace(std::string_view path);

// Whether the path names the file standard output is (/dev/stdout, or the file the shell
// redirected it to).
bool namesStandardOutput(std::string_view path);

// The folder a path names a file in: "." for a plain name.
std::string folderOf(std::string_view path);

// Puts the folder's names on the disk, after a file was made, renamed or removed in it; 0 or the
// errno value.
int syncFolderOf(std::string_view path);

// A new file under a name of its own beside `path`, for a file that must appear under its name
// whole or not at all: written, then commit() flushes it, renames it over `path` (a link there is
// replaced, never followed) and flushes the folder. One never committed is removed.
class TemporaryFile {
  public:
    // A failure is the I/O-error stop "create <path>".
    explicit TemporaryFile(std::string path);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int fd() const { return fd_.get(); }
    const std::string& path() const { return path_; }
    // Failures are the I/O-error stop of `path`; the temporary file is then removed.
    void commit();

  private:
    std::string path_;
    std::string temporaryPath_;
    FileDescriptor fd_;
    bool committed_ = false;
};

}  // namespace merlanto
