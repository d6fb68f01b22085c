/*
 * Puts a record file in the state of an import stopped midway: its note is written, the batch
 * bytes are in the file, and nothing here clears the note.
 */
#include "unfinished_import.h"

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>

#include "store/file_descriptor.h"
#include "store/import_journal.h"

namespace merlanto::test {

void leaveUnfinishedImport(const std::string& fileName, std::size_t recordSize,
                           const Bytes& batchBytes) {
    FileDescriptor fd(::open(fileName.c_str(), O_RDWR | O_CLOEXEC));
    if (!fd.isOpen()) throw std::runtime_error("cannot open " + fileName);
    // Made before the batch is written, while the file still has its earlier length.
    const ImportNote note =
        importNoteFor(fd.get(), fileName, static_cast<std::int64_t>(recordSize));
    writeImportNote(fileName, note);
    if (::pwrite(fd.get(), batchBytes.data(), batchBytes.size(), note.batchStart()) !=
        static_cast<ssize_t>(batchBytes.size())) {
        throw std::runtime_error("cannot write " + fileName);
    }
}

}  // namespace merlanto::test
