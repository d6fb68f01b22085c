#include "store/record_repair.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "store/error_numbers.h"
#include "store/file_descriptor.h"
#include "store/text_files.h"

namespace merlanto {

namespace {

FileDescriptor openForChange(const std::string& path) {
    FileDescriptor fd(::open(path.c_str(), O_RDWR | O_CLOEXEC));
    if (!fd.isOpen()) stopWithSystemError(errno, "open", path);
    return fd;
}

std::int64_t lengthOf(const FileDescriptor& fd, const std::string& path) {
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0) stopWithSystemError(errno, "size", path);
    return static_cast<std::int64_t>(status.st_size);
}

void cutTo(FileDescriptor& fd, std::int64_t length, const std::string& path) {
    if (::ftruncate(fd.get(), static_cast<off_t>(length)) != 0) {
        stopWithSystemError(errno, "write", path);
    }
    while (::fdatasync(fd.get()) != 0) {
        if (errno != EINTR) stopWithSystemError(errno, "write", path);
    }
    if (const int failure = fd.close(); failure != 0) stopWithSystemError(failure, "close", path);
}

}  // namespace

void shortenToRecords(std::string_view fileName, std::size_t recordSize, std::int64_t records) {
    const std::string path(fileName);
    FileDescriptor fd = openForChange(path);
    const std::int64_t length = records * static_cast<std::int64_t>(recordSize);
    if (lengthOf(fd, path) <= length) return;
    cutTo(fd, length, path);
}

std::int64_t removeTrailingFragment(std::string_view fileName, std::size_t recordSize) {
    const std::string path(fileName);
    FileDescriptor fd = openForChange(path);
    const std::int64_t length = lengthOf(fd, path);
    const std::int64_t fragment = length % static_cast<std::int64_t>(recordSize);
    if (fragment == 0) return 0;
    cutTo(fd, length - fragment, path);
    return fragment;
}

void copyWholeFile(std::string_view fileName, const std::string& copyName) {
    InputFile input{std::string(fileName)};
    OutputFile copy(copyName);
    std::vector<char> block(256 * 1024);
    for (;;) {
        const std::size_t count = input.read(block.data(), block.size());
        if (count == 0) break;
        copy.write(std::string_view(block.data(), count));
    }
    copy.commit();
}

}  // namespace merlanto
