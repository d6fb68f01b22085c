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
    }
    return O_RDONLY;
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

// Where the link at `path` leads, when it is one this program follows; the path itself when a
// file has taken the link's place meanwhile. The link is read through a descriptor of its own,
// so the link whose owner was checked is the one whose target is taken.
std::variant<std::string, int> linkTarget(const std::string& path) {
    const FileDescriptor link(::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!link.isOpen()) return errno;
    struct stat status {};
    if (::fstat(link.get(), &status) != 0) return errno;
    if (!S_ISLNK(status.st_mode)) return path;
    if (!followsLinkOf(status.st_uid, path)) return EACCES;
    std::array<char, PATH_MAX> target{};
    const ssize_t length = ::readlinkat(link.get(), "", target.data(), target.size());
    if (length < 0) return errno;
    if (static_cast<std::size_t>(length) == target.size()) return ENAMETOOLONG;
    return joined(folderOf(path), std::string(target.data(), static_cast<std::size_t>(length)));
}

// What was opened must be a plain file; it then reads and writes as usual (without O_NONBLOCK).
int checkPlainFile(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) return errno;
    if (S_ISDIR(status.st_mode)) return EISDIR;
    if (!S_ISREG(status.st_mode)) return EACCES;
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

OpenedFile made(std::string_view path, int flags) {
    FileDescriptor fd(
        ::open(std::string(path).c_str(), flags | everyOpen | O_CREAT | O_EXCL, 0666));
    if (!fd.isOpen()) return errno;
    if (const int failure = shareWithFolderGroup(fd.get(), path); failure != 0) return failure;
    if (const int failure = checkPlainFile(fd.get()); failure != 0) return failure;
    return fd;
}

OpenedFile opened(std::string_view name, FileAccess access, bool create) {
    const int flags = accessFlags(access);
    std::string path(name);
    int links = 0;
    for (int look = 0; look < lookLimit; ++look) {
        FileDescriptor fd(::open(path.c_str(), flags | everyOpen));
        if (fd.isOpen()) {
            if (const int failure = checkPlainFile(fd.get()); failure != 0) return failure;
            return fd;
        }
        const int failure = errno;
        if (failure == ENOENT && create) {
            OpenedFile file = made(path, flags);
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
        std::variant<std::string, int> target = linkTarget(path);
        if (const int* refused = std::get_if<int>(&target)) return *refused;
        path = std::move(std::get<std::string>(target));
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

}  // namespace

OpenedFile openShopFile(std::string_view path, FileAccess access) {
    return opened(path, access, false);
}

OpenedFile createShopFile(std::string_view path, FileAccess access) {
    return made(path, accessFlags(access));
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
        if (std::get<int>(file) != EEXIST)
            stopWithSystemError(std::get<int>(file), "create", path_);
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
