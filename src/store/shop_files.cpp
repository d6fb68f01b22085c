#include "store/shop_files.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdint>

#include "store/error_numbers.h"

namespace merlanto {

namespace {

// Links after one another, as the system allows (its own limit is 40): enough for an
// administrator's arrangement, and an end to a loop.
constexpr int longestLinkChain = 8;
// How often a name is looked at again when it changed between two looks (made or replaced by
// another counter at that moment).
constexpr int lookLimit = longestLinkChain + 8;

// O_NOFOLLOW: a link is looked at before it is followed. O_NONBLOCK: a pipe in a file's place
// must not hold the program up before it is refused. O_NOCTTY: nor a terminal become its own.
constexpr int everyOpen = O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK;

int accessFlags(FileAccess access) {
    switch (access) {
        case FileAccess::read:
            return O_RDONLY;
        case FileAccess::write:
            return O_WRONLY;
        case FileAccess::readWrite:
            return O_RDWR;
        case FileAccess::append:
            return O_RDWR | O_APPEND;
        case FileAccess::readStream:
            return O_RDONLY;
    }
    return O_RDONLY;
}

// The flags of every open of this access.
int openFlags(FileAccess access) {
    // A pipe the user names is read as it comes: its open waits for the writer.
    if (access == FileAccess::readStream) return accessFlags(access) | (everyOpen & ~O_NONBLOCK);
    return accessFlags(access) | everyOpen;
}

// A link's target read from the link's own folder.
std::string joined(const std::string& folder, const std::string& target) {
    if (target.starts_with('/') || folder == ".") return target;
    return folder + "/" + target;
}

// Only another user's link can lead the program where its user did not mean to go.
bool followsLinkOf(uid_t owner, std::string_view linkPath) {
    if (owner == ::geteuid() || owner == 0) return true;
    struct stat folder {};
    return ::stat(folderOf(linkPath).c_str(), &folder) == 0 && folder.st_uid == owner;
}

// A link in /proc (/dev/stdin and /dev/fd/N lead there) stands for a descriptor the program
// already has, a pipe among them: its text names no path ("pipe:[1234]"), and only the system
// can follow it.
bool isDescriptorLink(std::string_view linkPath) {
    std::array<char, PATH_MAX> folder{};
    if (::realpath(folderOf(linkPath).c_str(), folder.data()) == nullptr) return false;
    return std::string_view(folder.data()).starts_with("/proc/");
}

// Where a link leads: the next path to look at, or, for a descriptor's link, nothing but the word
// to let the system follow it.
struct LinkStep {
    std::string next;
    bool bySystem = false;
};

// Where the link at `path` leads, when it is one this program follows; the path itself when a
// file has taken the link's place meanwhile. The link is read through a descriptor of its own,
// so the link whose owner was checked is the one whose target is taken.
std::variant<LinkStep, int> linkTarget(const std::string& path) {
    const FileDescriptor link(::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!link.isOpen()) return errno;
    struct stat status {};
    if (::fstat(link.get(), &status) != 0) return errno;
    if (!S_ISLNK(status.st_mode)) return LinkStep{path};
    if (!followsLinkOf(status.st_uid, path)) return EACCES;
    if (isDescriptorLink(path)) return LinkStep{path, true};
    std::array<char, PATH_MAX> target{};
    const ssize_t length = ::readlinkat(link.get(), "", target.data(), target.size());
    if (length < 0) return errno;
    if (static_cast<std::size_t>(length) == target.size()) return ENAMETOOLONG;
    return LinkStep{
        joined(folderOf(path), std::string(target.data(), static_cast<std::size_t>(length)))};
}

// What was opened must be a plain file (or, for a stream, a pipe or a terminal); it then reads
// and writes as usual (without O_NONBLOCK). A plain file to be written must have no other name:
// a hard link another user made to a file of theirs would have this program write it for them
// (where the system does not forbid such links), and no name of the shop is meant to be one.
int checkPlainFile(int fd, FileAccess access) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) return errno;
    if (S_ISDIR(status.st_mode)) return EISDIR;
    const bool stream = S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode);
    if (!S_ISREG(status.st_mode) && !(stream && access == FileAccess::readStream)) return EACCES;
    const bool writes = access != FileAccess::read && access != FileAccess::readStream;
    if (writes && S_ISREG(status.st_mode) && status.st_nlink > 1) return EMLINK;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return errno;
    return 0;
}

// A new file in a folder its group may write to is the group's as well, as version-control
// tools keep a shared repository: readable and writable by the group whatever the umask, and
// of the folder's group.
int shareWithFolderGroup(int fd, std::string_view path) {
    struct stat folder {};
    if (::stat(folderOf(path).c_str(), &folder) != 0) return errno;
    if ((folder.st_mode & S_IWGRP) == 0) return 0;
    struct stat file {};
    if (::fstat(fd, &file) != 0) return errno;
    // Only a member of the folder's group may give a file to it; a user who may write to the
    // folder without being one keeps their own group.
    if (file.st_gid != folder.st_gid && ::fchown(fd, static_cast<uid_t>(-1), folder.st_gid) != 0 &&
        errno != EPERM) {
        return errno;
    }
    const mode_t mode = file.st_mode & 07777;
    const mode_t shared = mode | S_IRGRP | S_IWGRP;
    if (shared != mode && ::fchmod(fd, shared) != 0) return errno;
    return 0;
}

OpenedFile made(std::string_view path, FileAccess access) {
    FileDescriptor fd(
        ::open(std::string(path).c_str(), openFlags(access) | O_CREAT | O_EXCL, 0666));
    if (!fd.isOpen()) return errno;
    if (const int failure = shareWithFolderGroup(fd.get(), path); failure != 0) return failure;
    if (const int failure = checkPlainFile(fd.get(), access); failure != 0) return failure;
    return fd;
}

OpenedFile opened(std::string_view name, FileAccess access, bool create) {
    std::string path(name);
    int links = 0;
    for (int look = 0; look < lookLimit; ++look) {
        FileDescriptor fd(::open(path.c_str(), openFlags(access)));
        if (fd.isOpen()) {
            if (const int failure = checkPlainFile(fd.get(), access); failure != 0) return failure;
            return fd;
        }
        const int failure = errno;
        if (failure == ENOENT && create) {
            OpenedFile file = made(path, access);
            // Another counter made it at this moment: open what is there now.
            if (const int* madeFailure = std::get_if<int>(&file);
                madeFailure && *madeFailure == EEXIST) {
                continue;
            }
            return file;
        }
        // A pipe without a reader, or a device without its driver: not a plain file.
        if (failure == ENXIO) return EACCES;
        // With O_NOFOLLOW, a link in the file's place.
        if (failure != ELOOP) return failure;
        if (++links > longestLinkChain) return ELOOP;
        std::variant<LinkStep, int> target = linkTarget(path);
        if (const int* refused = std::get_if<int>(&target)) return *refused;
        LinkStep& step = std::get<LinkStep>(target);
        if (step.bySystem) {
            FileDescriptor followed(::open(path.c_str(), openFlags(access) & ~O_NOFOLLOW));
            if (!followed.isOpen()) return errno == ENXIO ? EACCES : errno;
            if (const int refusal = checkPlainFile(followed.get(), access); refusal != 0) {
                return refusal;
            }
            return followed;
        }
        path = std::move(step.next);
    }
    return ELOOP;
}

std::string randomSuffix() {
    std::array<std::uint8_t, 6> bytes{};
    // A name taken already is tried again, so a short read only makes a collision likelier.
    [[maybe_unused]] const ssize_t count = ::getrandom(bytes.data(), bytes.size(), 0);
    static constexpr std::string_view digits = "0123456789abcdef";
    std::string text;
    for (const std::uint8_t byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 0x0F];
    }
    return text;
}

// A pipe, a device or a descriptor's link opened to be written through: a FIFO's open waits for
// its reader, as a shell's redirection does. A plain file reached through a descriptor's link is
// added to at its end, so that what the shell's redirection holds already stays.
std::variant<OutputPlace, int> writtenThrough(const std::string& path, bool descriptor) {
    const int flags = O_WRONLY | O_NOCTTY | O_CLOEXEC | (descriptor ? O_APPEND : O_NOFOLLOW);
    FileDescriptor fd(::open(path.c_str(), flags));
    if (!fd.isOpen()) return errno == ENXIO ? EACCES : errno;
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0) return errno;
    if (S_ISDIR(status.st_mode)) return EISDIR;
    // A plain file put in the place of the pipe meanwhile is replaced as any.
    if (S_ISREG(status.st_mode) && !descriptor) return OutputPlace{path, {}};
    return OutputPlace{path, std::move(fd)};
}

}  // namespace

std::variant<OutputPlace, int> outputPlace(std::string_view name) {
    std::string path(name);
    for (int links = 0; links <= longestLinkChain; ++links) {
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0) {
            if (errno == ENOENT) return OutputPlace{path, {}};
            return errno;
        }
        if (S_ISREG(status.st_mode)) return OutputPlace{path, {}};
        if (S_ISDIR(status.st_mode)) return EISDIR;
        if (!S_ISLNK(status.st_mode)) return writtenThrough(path, false);
        std::variant<LinkStep, int> target = linkTarget(path);
        if (const int* refused = std::get_if<int>(&target)) {
            // Another user's link is not followed: the new file takes its place.
            if (*refused == EACCES) return OutputPlace{path, {}};
            return *refused;
        }
        LinkStep& step = std::get<LinkStep>(target);
        if (step.bySystem) return writtenThrough(path, true);
        path = std::move(step.next);
    }
    return ELOOP;
}

bool namesStandardOutput(std::string_view path) {
    struct stat named {};
    struct stat output {};
    return ::stat(std::string(path).c_str(), &named) == 0 && ::fstat(STDOUT_FILENO, &output) == 0 &&
           named.st_dev == output.st_dev && named.st_ino == output.st_ino;
}

OpenedFile openShopFile(std::string_view path, FileAccess access) {
    return opened(path, access, false);
}

OpenedFile createShopFile(std::string_view path, FileAccess access) {
    return made(path, access);
}

OpenedFile openOrCreateShopFile(std::string_view path, FileAccess access) {
    return opened(path, access, true);
}

std::string folderOf(std::string_view path) {
    const std::string_view::size_type slash = path.rfind('/');
    if (slash == std::string_view::npos) return ".";
    if (slash == 0) return "/";
    return std::string(path.substr(0, slash));
}

int syncFolderOf(std::string_view path) {
    const FileDescriptor fd(::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.isOpen()) return errno;
    while (::fsync(fd.get()) != 0) {
        // Some file systems cannot flush a folder; the file's own flush is what counts there.
        if (errno == EINVAL || errno == EROFS) return 0;
        if (errno != EINTR) return errno;
    }
    return 0;
}

TemporaryFile::TemporaryFile(std::string path) : path_(std::move(path)) {
    for (int attempt = 0; attempt < lookLimit; ++attempt) {
        temporaryPath_ = path_ + "." + randomSuffix() + ".part";
        OpenedFile file = createShopFile(temporaryPath_, FileAccess::write);
        if (FileDescriptor* fd = std::get_if<FileDescriptor>(&file)) {
            fd_ = std::move(*fd);
            return;
        }
        const int failure = std::get<int>(file);
        // Only a folder on the way can be missing for a new name.
        if (failure == ENOENT) stopWithError(error_number::pathNotFound, "create", path_);
        if (failure != EEXIST) stopWithSystemError(failure, "create", path_);
    }
    stopWithSystemError(EEXIST, "create", path_);
}

TemporaryFile::~TemporaryFile() {
    if (committed_) return;
    // A temporary file given up had never been finished; its removal cannot fail in a way
    // worth reporting over the failure that gave it up.
    fd_.close();
    ::unlink(temporaryPath_.c_str());
}

void TemporaryFile::commit() {
    int failure = syncData(fd_.get());
    std::string_view operation = "write";
    if (failure == 0) {
        failure = fd_.close();
        operation = "close";
    }
    if (failure == 0 && ::rename(temporaryPath_.c_str(), path_.c_str()) != 0) {
        failure = errno;
        operation = "rename";
    }
    if (failure != 0) stopWithSystemError(failure, operation, path_);
    committed_ = true;
    // The new name must be on the disk before anything relies on it (a repair cuts the file it
    // copied right after).
    if (const int unsynced = syncFolderOf(path_); unsynced != 0) {
        stopWithSystemError(unsynced, "write", path_);
    }
}

}  // namespace merlanto
