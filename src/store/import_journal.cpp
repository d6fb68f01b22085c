#include "store/import_journal.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <limits>

#include "store/error_numbers.h"
#include "store/file_descriptor.h"
#include "store/shop_files.h"

namespace merlanto {

namespace {

constexpr std::string_view firstLine = "merlanto import note 1";
// A whole note is a few kilobytes at most (its fragment is shorter than one record).
constexpr std::size_t longestNote = std::size_t{64} * 1024;

std::string_view baseName(std::string_view fileName) {
    const std::string_view::size_type slash = fileName.rfind('/');
    return slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
}

// FNV-1a: enough to tell a whole note from one a crash cut short or left with zeros.
std::uint64_t checksum(std::string_view text) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

std::string hexOf(std::uint64_t value) {
    std::array<char, 16> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value, 16).ptr;
    return std::string(digits.data(), end);
}

std::string hexOf(const std::vector<std::uint8_t>& bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (const std::uint8_t byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 0x0F];
    }
    return text;
}

template <class Number>
bool numberFrom(std::string_view text, Number& value, int base = 10) {
    const auto [end, failure] =
        std::from_chars(text.data(), text.data() + text.size(), value, base);
    return failure == std::errc() && end == text.data() + text.size();
}

bool bytesFromHex(std::string_view text, std::vector<std::uint8_t>& bytes) {
    if (text.size() % 2 != 0) return false;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        std::uint8_t byte = 0;
        if (!numberFrom(text.substr(i, 2), byte, 16)) return false;
        bytes.push_back(byte);
    }
    return true;
}

// Takes the next line, which must read "<key> <value>", and gives its value.
bool takeField(std::string_view& text, std::string_view key, std::string_view& value) {
    const std::string_view::size_type end = text.find('\n');
    if (end == std::string_view::npos) return false;
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    if (line.size() <= key.size() || line.substr(0, key.size()) != key || line[key.size()] != ' ') {
        return false;
    }
    value = line.substr(key.size() + 1);
    return true;
}

void syncFolder(std::string_view fileName) {
    if (const int failure = syncFolderOf(fileName); failure != 0) {
        stopWithSystemError(failure, "write", fileName);
    }
}

// The note's text as it stands, or nothing when there is none.
std::optional<std::string> readNoteText(std::string_view fileName) {
    const std::string name = importNoteName(fileName);
    OpenedFile file = openShopFile(name, FileAccess::read);
    if (const int* failure = std::get_if<int>(&file)) {
        if (*failure == ENOENT) return std::nullopt;
        stopWithSystemError(*failure, "read", name);
    }
    const FileDescriptor fd = std::move(std::get<FileDescriptor>(file));
    std::string text;
    std::array<char, 4096> block{};
    while (text.size() <= longestNote) {
        const ssize_t count = ::read(fd.get(), block.data(), block.size());
        if (count < 0) {
            if (errno == EINTR) continue;
            stopWithSystemError(errno, "read", name);
        }
        if (count == 0) break;
        text.append(block.data(), static_cast<std::size_t>(count));
    }
    return text;
}

struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t length = 0;
};

FileIdentity identityOf(int fd, std::string_view fileName) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) stopWithSystemError(errno, "size", fileName);
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
            static_cast<std::int64_t>(status.st_size)};
}

bool isAbout(const ImportNote& note, std::string_view fileName, const FileIdentity& file) {
    return note.fileName == baseName(fileName) && note.device == file.device &&
           note.inode == file.inode;
}

std::string thisHost() {
    std::array<char, 256> name{};
    if (::gethostname(name.data(), name.size() - 1) != 0) return {};
    return name.data();
}

// Only where no lock tells: the import's process is known to have ended.
bool importerEnded(const ImportNote& note) {
    if (note.host != thisHost() || note.process <= 0) return false;
    return ::kill(static_cast<pid_t>(note.process), 0) != 0 && errno == ESRCH;
}

}  // namespace

std::string importNoteName(std::string_view fileName) {
    return std::string(fileName) + ".import";
}

std::string importNoteText(const ImportNote& note) {
    std::string text;
    text += std::string(firstLine) + "\n";
    text += "file " + note.fileName + "\n";
    text += "record " + std::to_string(note.recordSize) + "\n";
    text += "length " + std::to_string(note.lengthBefore) + "\n";
    text += "fragment " + hexOf(note.fragment) + "\n";
    text += "device " + std::to_string(note.device) + "\n";
    text += "inode " + std::to_string(note.inode) + "\n";
    text += "process " + std::to_string(note.process) + "\n";
    text += "host " + note.host + "\n";
    text += "check " + hexOf(checksum(text)) + "\n";
    return text;
}

std::optional<ImportNote> importNoteFromText(std::string_view text) {
    const std::string_view::size_type checkAt = text.rfind("check ");
    if (checkAt == std::string_view::npos || (checkAt > 0 && text[checkAt - 1] != '\n')) {
        return std::nullopt;
    }
    std::string_view rest = text.substr(checkAt);
    std::string_view value;
    std::uint64_t check = 0;
    if (!takeField(rest, "check", value) || !rest.empty() || !numberFrom(value, check, 16) ||
        check != checksum(text.substr(0, checkAt))) {
        return std::nullopt;
    }
    rest = text.substr(0, checkAt);
    if (rest.substr(0, firstLine.size() + 1) != std::string(firstLine) + "\n") return std::nullopt;
    rest.remove_prefix(firstLine.size() + 1);
    ImportNote note;
    std::string_view file;
    std::string_view fragment;
    std::string_view host;
    if (!takeField(rest, "file", file) || !takeField(rest, "record", value) ||
        !numberFrom(value, note.recordSize) || !takeField(rest, "length", value) ||
        !numberFrom(value, note.lengthBefore) || !takeField(rest, "fragment", fragment) ||
        !bytesFromHex(fragment, note.fragment) || !takeField(rest, "device", value) ||
        !numberFrom(value, note.device) || !takeField(rest, "inode", value) ||
        !numberFrom(value, note.inode) || !takeField(rest, "process", value) ||
        !numberFrom(value, note.process) || !takeField(rest, "host", host) || !rest.empty()) {
        return std::nullopt;
    }
    note.fileName = std::string(file);
    note.host = std::string(host);
    // A note whose numbers do not fit together was not written by an import.
    if (note.recordSize <= 0 || note.lengthBefore < 0 ||
        static_cast<std::int64_t>(note.fragment.size()) != note.lengthBefore % note.recordSize) {
        return std::nullopt;
    }
    return note;
}

ImportNote importNoteFor(int fd, std::string_view fileName, std::int64_t recordSize) {
    const FileIdentity file = identityOf(fd, fileName);
    ImportNote note;
    note.fileName = std::string(baseName(fileName));
    note.recordSize = recordSize;
    note.device = file.device;
    note.inode = file.inode;
    note.process = ::getpid();
    note.host = thisHost();
    const std::int64_t start = file.length / recordSize * recordSize;
    note.fragment.resize(static_cast<std::size_t>(file.length - start));
    // Fewer bytes when a program that does not lock has cut the file meanwhile.
    const std::size_t done = readAt(fd, start, note.fragment, fileName);
    note.fragment.resize(done);
    note.lengthBefore = start + static_cast<std::int64_t>(done);
    return note;
}

void writeImportNote(std::string_view fileName, const ImportNote& note) {
    const std::string name = importNoteName(fileName);
    const std::string text = importNoteText(note);
    OpenedFile file = createShopFile(name, FileAccess::write);
    if (const int* failure = std::get_if<int>(&file)) stopWithSystemError(*failure, "create", name);
    FileDescriptor fd = std::move(std::get<FileDescriptor>(file));
    int failure = writeAll(fd.get(), text);
    if (failure == 0) failure = syncData(fd.get());
    if (failure == 0) failure = fd.close();
    if (failure != 0) {
        // No record of the batch is written yet, so a note half written only has to go.
        ::unlink(name.c_str());
        stopWithSystemError(failure, "write", name);
    }
    syncFolder(fileName);
}

void removeImportNote(std::string_view fileName) {
    const std::string name = importNoteName(fileName);
    if (::unlink(name.c_str()) != 0) {
        if (errno == ENOENT) return;
        stopWithSystemError(errno, "erase", name);
    }
    syncFolder(fileName);
}

std::optional<ImportNote> unfinishedImport(int fd, std::string_view fileName) {
    const std::optional<std::string> text = readNoteText(fileName);
    if (!text) return std::nullopt;
    std::optional<ImportNote> note = importNoteFromText(*text);
    if (!note || !isAbout(*note, fileName, identityOf(fd, fileName))) return std::nullopt;
    return note;
}

std::int64_t undoUnfinishedImport(int fd, std::string_view fileName, bool lockHeld) {
    const std::optional<std::string> text = readNoteText(fileName);
    if (!text) return 0;
    const std::optional<ImportNote> note = importNoteFromText(*text);
    // Without a lock, a note may be that of an import running right now.
    if (!lockHeld && (!note || !importerEnded(*note))) return 0;
    const FileIdentity file = identityOf(fd, fileName);
    // A torn note was cut short before the batch's first byte was written (the note is on the
    // disk before that); one about another file, or one that reaches beyond this file, cannot
    // say what this file held. None of them is a reason to cut the file.
    if (!note || !isAbout(*note, fileName, file) || file.length < note->batchStart()) {
        removeImportNote(fileName);
        return 0;
    }
    const std::int64_t start = note->batchStart();
    if (::ftruncate(fd, static_cast<off_t>(start)) != 0) {
        stopWithSystemError(errno, "write", fileName);
    }
    int failure = writeAt(fd, start, note->fragment);
    if (failure == 0) failure = syncData(fd);
    if (failure != 0) stopWithSystemError(failure, "write", fileName);
    // Only once the file is back on the disk: a crash before this undoes the batch again, to
    // the same bytes.
    removeImportNote(fileName);
    return std::max<std::int64_t>(0, file.length - note->lengthBefore);
}

}  // namespace merlanto
