// The note an import keeps beside a record file while its batch is written ("nuevas.mto.import"):
// the file's length and last bytes before the batch, so that an import stopped half-way by a
// crash or a power cut can be undone and the file holds either none of the batch or all of it.
//
// The note is on the disk before the batch's first byte and is removed only once the whole batch
// is. Its writer holds the file's exclusive lock from before the note is written until after it
// is removed, so whoever finds a note while holding any lock on the file knows that the import
// that wrote it has died. Every write to the file first puts back what such an import left, and
// every read stops where that import began.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace merlanto {

struct ImportNote {
    std::string fileName;  // the record file it is about, as named in the folder
    std::int64_t recordSize = 0;
    std::int64_t lengthBefore = 0;  // the file's length when the batch began
    // Bytes of a torn write after the last whole record, which the batch writes over.
    std::vector<std::uint8_t> fragment;
    // The file itself: a file put in its place since (a backup copied back) is not cut.
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    // The import that wrote it, for a disk that takes no locks.
    std::int64_t process = 0;
    std::string host;

    // Where the batch's first record begins.
    std::int64_t batchStart() const {
        return lengthBefore - static_cast<std::int64_t>(fragment.size());
    }
};

// The note's name beside the record file.
std::string importNoteName(std::string_view fileName);

// The note as text, and back; nothing when the text is not a whole note (one torn by a crash
// while it was written, or any other file of that name).
std::string importNoteText(const ImportNote& note);
std::optional<ImportNote> importNoteFromText(std::string_view text);

// The note for a batch about to be appended to the open file `fd` at its length now.
ImportNote importNoteFor(int fd, std::string_view fileName, std::int64_t recordSize);

// Writes the note beside the record file `fileName` and puts it and its name on the disk. An
// existing note is never replaced: it can only be that of an import running on a disk without
// locks, and this import stops with 5 instead.
void writeImportNote(std::string_view fileName, const ImportNote& note);

// Removes the note and puts its removal on the disk; a note already gone is no failure.
void removeImportNote(std::string_view fileName);

// The whole note of an import that has not finished on the open file `fd`, when there is one.
// A note torn, or about another file, is no such note.
std::optional<ImportNote> unfinishedImport(int fd, std::string_view fileName);

// Under a lock on the file: puts back the file as it was before an import that died half-way,
// removes its note, and gives how many bytes of the batch were cut (0: there was no such import).
// `lockHeld` false (a disk without locks) leaves alone a note whose import is still running on
// this machine or whose machine is another. A note torn or about another file, or one that
// reaches beyond the file, is removed and the file left as it is.
std::int64_t undoUnfinishedImport(int fd, std::string_view fileName, bool lockHeld);

}  // namespace merlanto
